#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ravelton::platform {
class Pc;
}

namespace ravelton {

// Real-mode memory as the program hands buffers to services and reads what they leave: by
// linear address, with the one segment:offset rule of the machine. Bytes go in and out in
// address order, one at a time, as the program would copy them.
namespace dos {
std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset);
// The program's own data segment (DS = SS), and a buffer in it at one of the offsets of
// ui/data_segment.h.
std::uint16_t DataSegment(platform::Pc& pc);
std::uint32_t DataAddress(platform::Pc& pc, std::uint16_t offset);

void PutBytes(platform::Pc& pc, std::uint32_t at, std::span<const std::uint8_t> bytes);
void PutBytes(platform::Pc& pc, std::uint32_t at, std::string_view bytes);
void GetBytes(platform::Pc& pc, std::uint32_t at, std::span<std::uint8_t> bytes);
std::string GetBytes(platform::Pc& pc, std::uint32_t at, std::size_t count);
// A zero-terminated text: written with its zero byte; read up to it, at most limit bytes.
void PutText(platform::Pc& pc, std::uint32_t at, std::string_view text);
std::string GetText(platform::Pc& pc, std::uint32_t at, std::size_t limit);
// A little-endian word.
std::uint16_t GetWord(platform::Pc& pc, std::uint32_t at);
void PutWord(platform::Pc& pc, std::uint32_t at, std::uint16_t value);
}  // namespace dos

}  // namespace ravelton
