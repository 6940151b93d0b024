#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine/address.h"

namespace ravelton::platform {

// Real-mode memory: the first megabyte plus the high memory area. Addresses past the end wrap,
// so no address a program computes can reach outside the array.
class Memory {
public:
    static constexpr std::uint32_t kSize = 0x110000;

    std::uint8_t Read8(std::uint32_t linear) const { return bytes_[Wrap(linear)]; }
    void Write8(std::uint32_t linear, std::uint8_t v) { bytes_[Wrap(linear)] = v; }
    std::uint16_t Read16(std::uint32_t linear) const {
        return static_cast<std::uint16_t>(Read8(linear) | (Read8(linear + 1) << 8));
    }
    void Write16(std::uint32_t linear, std::uint16_t v) {
        Write8(linear, static_cast<std::uint8_t>(v & 0xFF));
        Write8(linear + 1, static_cast<std::uint8_t>(v >> 8));
    }
    std::uint32_t Read32(std::uint32_t linear) const { return Read16(linear) | (std::uint32_t{Read16(linear + 2)} << 16); }
    void Write32(std::uint32_t linear, std::uint32_t v) {
        Write16(linear, static_cast<std::uint16_t>(v & 0xFFFF));
        Write16(linear + 2, static_cast<std::uint16_t>(v >> 16));
    }
    void WriteBytes(std::uint32_t linear, std::string_view bytes) {
        for (char c : bytes) Write8(linear++, static_cast<std::uint8_t>(c));
    }
    // Reads a NUL-terminated text of at most maxLength bytes.
    std::string ReadAsciiz(std::uint32_t linear, std::size_t maxLength = 128) const {
        std::string text;
        for (std::size_t i = 0; i < maxLength; ++i) {
            std::uint8_t c = Read8(linear + static_cast<std::uint32_t>(i));
            if (c == 0) break;
            text.push_back(static_cast<char>(c));
        }
        return text;
    }
    // The bytes from `linear` on as one piece of the array; empty when they wrap past its end.
    std::span<std::uint8_t> Run(std::uint32_t linear, std::size_t count) {
        if (linear >= kSize || count > kSize - linear) return {};
        return {bytes_.get() + linear, count};
    }
    void Fill(std::uint32_t linear, std::uint32_t count, std::uint8_t v) {
        for (std::uint32_t i = 0; i < count; ++i) Write8(linear + i, v);
    }

private:
    static std::uint32_t Wrap(std::uint32_t linear) { return linear % kSize; }
    struct Free {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    static std::uint8_t* Zeroed() {
        // The host hands out zeroed pages as they are first touched: a megabyte the program
        // never reaches costs nothing at start-up.
        auto* bytes = static_cast<std::uint8_t*>(std::calloc(kSize, 1));
        if (!bytes) throw std::bad_alloc();
        return bytes;
    }
    std::unique_ptr<std::uint8_t[], Free> bytes_{Zeroed()};
};

}  // namespace ravelton::platform
