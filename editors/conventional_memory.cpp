#include "editors/conventional_memory.h"

#include "ui/dos_memory.h"

namespace ravelton {

void ReadConventional(platform::Pc& pc, std::uint32_t address, Page& page) { dos::GetBytes(pc, address, page); }

void WriteConventional(platform::Pc& pc, std::uint32_t address, const Page& page) { dos::PutBytes(pc, address, page); }

}  // namespace ravelton
