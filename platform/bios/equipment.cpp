#include "platform/machine/bda_values.h"
#include "platform/machine/bios_data_area.h"
#include "platform/machine/machine.h"
#include "platform/machine/services.h"

namespace ravelton::platform {

void EquipmentList(Machine& pc, Registers& regs) { regs.ax = pc.Mem().Read16(bda::kEquipment); }

void MemorySize(Machine& pc, Registers& regs) { regs.ax = pc.Mem().Read16(bda::kMemoryKilobytes); }

}  // namespace ravelton::platform
