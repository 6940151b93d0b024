#include "ui/dos_memory.h"

#include "app/program.h"
#include "platform/pc.h"

namespace ravelton::dos {

std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
    return platform::FarPointer{segment, offset}.Linear();
}

std::uint16_t DataSegment(Program& program) { return program.Pc().Image().dataSegment; }

std::uint32_t DataAddress(Program& program, std::uint16_t offset) {
    return Linear(DataSegment(program), offset);
}

void PutBytes(Program& program, std::uint32_t at, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) program.Pc().WriteMemory(at++, b);
}

void PutBytes(Program& program, std::uint32_t at, std::string_view bytes) {
    for (char c : bytes) program.Pc().WriteMemory(at++, static_cast<std::uint8_t>(c));
}

void GetBytes(Program& program, std::uint32_t at, std::span<std::uint8_t> bytes) {
    for (std::uint8_t& b : bytes) b = program.Pc().ReadMemory(at++);
}

std::string GetBytes(Program& program, std::uint32_t at, std::size_t count) {
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(program.Pc().ReadMemory(at++));
    return bytes;
}

void PutText(Program& program, std::uint32_t at, std::string_view text) {
    PutBytes(program, at, text);
    program.Pc().WriteMemory(at + static_cast<std::uint32_t>(text.size()), 0);
}

std::string GetText(Program& program, std::uint32_t at, std::size_t limit) {
    std::string text;
    for (std::size_t i = 0; i < limit; ++i) {
        std::uint8_t c = program.Pc().ReadMemory(at++);
        if (c == 0) break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

std::uint16_t GetWord(Program& program, std::uint32_t at) {
    std::uint8_t low = program.Pc().ReadMemory(at);
    return static_cast<std::uint16_t>(low | (program.Pc().ReadMemory(at + 1) << 8));
}

void PutWord(Program& program, std::uint32_t at, std::uint16_t value) {
    program.Pc().WriteMemory(at, static_cast<std::uint8_t>(value & 0xFF));
    program.Pc().WriteMemory(at + 1, static_cast<std::uint8_t>(value >> 8));
}

}  // namespace ravelton::dos
