#include "ui/dos_memory.h"

#include "platform/pc.h"

namespace ravelton::dos {

std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) { return platform::FarPointer{segment, offset}.Linear(); }

std::uint16_t DataSegment(platform::Pc& pc) { return pc.Image().dataSegment; }

std::uint32_t DataAddress(platform::Pc& pc, std::uint16_t offset) { return Linear(DataSegment(pc), offset); }

void PutBytes(platform::Pc& pc, std::uint32_t at, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) pc.WriteMemory(at++, b);
}

void PutBytes(platform::Pc& pc, std::uint32_t at, std::string_view bytes) {
    for (char c : bytes) pc.WriteMemory(at++, static_cast<std::uint8_t>(c));
}

void GetBytes(platform::Pc& pc, std::uint32_t at, std::span<std::uint8_t> bytes) {
    for (std::uint8_t& b : bytes) b = pc.ReadMemory(at++);
}

std::string GetBytes(platform::Pc& pc, std::uint32_t at, std::size_t count) {
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(pc.ReadMemory(at++));
    return bytes;
}

void PutText(platform::Pc& pc, std::uint32_t at, std::string_view text) {
    PutBytes(pc, at, text);
    pc.WriteMemory(at + static_cast<std::uint32_t>(text.size()), 0);
}

std::string GetText(platform::Pc& pc, std::uint32_t at, std::size_t limit) {
    std::string text;
    for (std::size_t i = 0; i < limit; ++i) {
        std::uint8_t c = pc.ReadMemory(at++);
        if (c == 0) break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

std::uint16_t GetWord(platform::Pc& pc, std::uint32_t at) {
    std::uint8_t low = pc.ReadMemory(at);
    return static_cast<std::uint16_t>(low | (pc.ReadMemory(at + 1) << 8));
}

void PutWord(platform::Pc& pc, std::uint32_t at, std::uint16_t value) {
    pc.WriteMemory(at, static_cast<std::uint8_t>(value & 0xFF));
    pc.WriteMemory(at + 1, static_cast<std::uint8_t>(value >> 8));
}

}  // namespace ravelton::dos
