#include "editors/conventional_memory.h"

#include "app/program.h"
#include "platform/pc.h"

namespace ravelton {

void ReadConventional(Program& program, std::uint32_t address, std::array<std::uint8_t, 512>& page) {
    for (std::uint32_t i = 0; i < page.size(); ++i) page[i] = program.Pc().ReadMemory(address + i);
}

void WriteConventional(Program& program, std::uint32_t address, const std::array<std::uint8_t, 512>& page) {
    for (std::uint32_t i = 0; i < page.size(); ++i) program.Pc().WriteMemory(address + i, page[i]);
}

}  // namespace ravelton
