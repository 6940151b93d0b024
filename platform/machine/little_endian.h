#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace ravelton::platform {

// A little-endian field of 1 to 4 bytes of on-disk data, as the FAT structures store them.
inline std::uint32_t Le(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Stores a little-endian field of 1 to 4 bytes.
inline void PutLe(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace ravelton::platform
