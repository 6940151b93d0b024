#pragma once
#include <array>
#include <cstdint>

#include "hexedit/edit_buffer.h"

namespace ravelton {

class Program;

// Real-mode memory by linear address, a page at a time.
void ReadConventional(Program& program, std::uint32_t address, Page& page);
void WriteConventional(Program& program, std::uint32_t address, const Page& page);

}  // namespace ravelton
