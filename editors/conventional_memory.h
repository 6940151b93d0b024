#pragma once
#include <array>
#include <cstdint>

namespace ravelton {

class Program;

// Real-mode memory by linear address, a page at a time.
void ReadConventional(Program& program, std::uint32_t address, std::array<std::uint8_t, 512>& page);
void WriteConventional(Program& program, std::uint32_t address, const std::array<std::uint8_t, 512>& page);

}  // namespace ravelton
