#include "platform/machine/machine.h"
#include "platform/machine/services.h"

namespace ravelton::platform {

void MouseDriver(Machine& pc, Registers& regs) {
    const int buttons = pc.Config().mouseButtons;
    if (buttons <= 0) return;  // no driver: the vector leads to an IRET, registers unchanged
    Mouse& mouse = pc.Rodent();
    switch (regs.ax) {
        case 0x0000:
        case 0x0021:
            mouse.Reset();
            regs.ax = 0xFFFF;
            regs.bx = static_cast<std::uint16_t>(buttons);
            break;
        case 0x0001:
            mouse.ShowPointer();
            break;
        case 0x0002:
            mouse.HidePointer();
            break;
        case 0x0003:
            if (!pc.MouseInputPending() && pc.MousePollWaits()) pc.MouseWaitPoint();
            regs.bx = mouse.ReadButtons();
            regs.cx = static_cast<std::uint16_t>(mouse.X());
            regs.dx = static_cast<std::uint16_t>(mouse.Y());
            break;
        case 0x0004:
            mouse.MoveTo(regs.cx, regs.dx);
            break;
        case 0x0024:
            regs.bx = 0x0826;  // driver version 8.26
            regs.setCh(0x04);  // PS/2 mouse
            regs.setCl(0x00);  // PS/2 has no IRQ number to report
            break;
        default:
            break;  // shape, ranges, handlers: accepted, nothing to report
    }
}

void ExpandedMemory(Machine& pc, Registers& regs) {
    const std::uint32_t kilobytes = pc.Config().emsKilobytes;
    if (kilobytes == 0) return;  // no manager: the vector leads to an IRET
    const auto pages = static_cast<std::uint16_t>(std::min<std::uint32_t>(kilobytes / 16, 0xFFFF));
    switch (regs.ah()) {
        case 0x40:
            regs.setAh(0x00);
            break;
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
            regs.setAl(0x40);  // version 4.0
            regs.setAh(0x00);
            break;
        default:
            regs.setAh(0x84);  // function not defined
            break;
    }
}

}  // namespace ravelton::platform
