#pragma once
#include <array>
#include <cstdint>

#include "hexedit/edit_buffer.h"

namespace ravelton::platform {
class Pc;
}

namespace ravelton {

// Real-mode memory by linear address, a page at a time.
void ReadConventional(platform::Pc& pc, std::uint32_t address, Page& page);
void WriteConventional(platform::Pc& pc, std::uint32_t address, const Page& page);

}  // namespace ravelton
