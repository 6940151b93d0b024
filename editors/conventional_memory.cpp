#include "editors/conventional_memory.h"

#include "ui/dos_memory.h"

namespace ravelton {

void ReadConventional(Program& program, std::uint32_t address, Page& page) {
    dos::GetBytes(program, address, page);
}

void WriteConventional(Program& program, std::uint32_t address, const Page& page) {
    dos::PutBytes(program, address, page);
}

}  // namespace ravelton
