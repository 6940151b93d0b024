#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ravelton {

class Program;

// Real-mode memory as the program hands buffers to services and reads what they leave: by
// linear address, with the one segment:offset rule of the machine. Bytes go in and out in
// address order, one at a time, as the program would copy them.
namespace dos {
std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset);
// The program's own data segment (DS = SS), and a buffer in it at one of the offsets of
// ui/data_segment.h.
std::uint16_t DataSegment(Program& program);
std::uint32_t DataAddress(Program& program, std::uint16_t offset);

void PutBytes(Program& program, std::uint32_t at, std::span<const std::uint8_t> bytes);
void PutBytes(Program& program, std::uint32_t at, std::string_view bytes);
void GetBytes(Program& program, std::uint32_t at, std::span<std::uint8_t> bytes);
std::string GetBytes(Program& program, std::uint32_t at, std::size_t count);
// A zero-terminated text: written with its zero byte; read up to it, at most limit bytes.
void PutText(Program& program, std::uint32_t at, std::string_view text);
std::string GetText(Program& program, std::uint32_t at, std::size_t limit);
// A little-endian word.
std::uint16_t GetWord(Program& program, std::uint32_t at);
void PutWord(Program& program, std::uint32_t at, std::uint16_t value);
}  // namespace dos

}  // namespace ravelton
