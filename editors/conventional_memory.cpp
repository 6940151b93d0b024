#include "editors/conventional_memory.h"

#include "ui/dos_memory.h"

namespace ravelton {

void ReadConventional(Program& program, std::uint32_t address, std::array<std::uint8_t, 512>& page) {
    dos::GetBytes(program, address, page);
}

void WriteConventional(Program& program, std::uint32_t address, const std::array<std::uint8_t, 512>& page) {
    dos::PutBytes(program, address, page);
}

}  // namespace ravelton
