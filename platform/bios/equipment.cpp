#include "platform/bios/bios_services.h"
#include "platform/machine/bda_values.h"
#include "platform/machine/bios_data_area.h"

namespace ravelton::platform {

void EquipmentList(Memory& mem, Registers& regs) { regs.ax = mem.Read16(bda::kEquipment); }

void MemorySize(Memory& mem, Registers& regs) { regs.ax = mem.Read16(bda::kMemoryKilobytes); }

}  // namespace ravelton::platform
