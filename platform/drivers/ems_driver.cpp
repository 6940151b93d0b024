// The expanded-memory manager (LIM EMS) behind INT 67h.
#include <algorithm>

#include "platform/drivers/driver_services.h"

namespace ravelton::platform {

void ExpandedMemory(const MachineConfig& config, Registers& regs) {
    const std::uint32_t kilobytes = config.emsKilobytes;
    if (kilobytes == 0) return;  // no manager: the vector leads to an IRET
    const auto pages = static_cast<std::uint16_t>(std::min<std::uint32_t>(kilobytes / 16, 0xFFFF));
    switch (regs.ah()) {
        case 0x40: regs.setAh(0x00); break;
        case 0x41:
            regs.bx = 0xE000;  // page frame segment
            regs.setAh(0x00);
            break;
        case 0x42:
            regs.bx = pages;  // nothing allocated yet: every page is free
            regs.dx = pages;
            regs.setAh(0x00);
            break;
        case 0x46:
            regs.setAl(config.emsVersion);
            regs.setAh(0x00);
            break;
        default:
            regs.setAh(0x84);  // function not defined
            break;
    }
}

}  // namespace ravelton::platform
