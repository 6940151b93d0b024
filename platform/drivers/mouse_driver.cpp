#include "platform/drivers/driver_services.h"

namespace ravelton::platform {
namespace {

struct MouseHardware {
    MouseType type;
    std::uint8_t irq;  // 0: the PS/2 port, which has no IRQ of the driver's choosing
};

// Where each kind of mouse usually sits: a serial one on COM1, the cards on their factory jumpers.
constexpr MouseHardware kHardware[] = {
    {MouseType::Bus, 5}, {MouseType::Serial, 4}, {MouseType::InPort, 2}, {MouseType::Ps2, 0}, {MouseType::Hp, 3},
};

std::uint8_t MouseIrq(MouseType type) {
    for (const MouseHardware& h : kHardware)
        if (h.type == type) return h.irq;
    return 0;
}

}  // namespace

void MouseDriver(MouseMachine& pc, Registers& regs) {
    const int buttons = pc.Config().mouseButtons;
    if (buttons <= 0) return;  // no driver: the vector leads to an IRET, registers unchanged
    Mouse& mouse = pc.MouseDevice();
    switch (regs.ax) {
        case 0x0000:
        case 0x0021:
            mouse.Reset();
            regs.ax = 0xFFFF;
            regs.bx = static_cast<std::uint16_t>(buttons);
            break;
        case 0x0001: mouse.ShowPointer(); break;
        case 0x0002: mouse.HidePointer(); break;
        case 0x0003:
            if (!pc.MouseInputPending() && pc.MousePollWaits()) pc.MouseWaitPoint();
            regs.bx = pc.ReadMouseButtons();
            regs.cx = static_cast<std::uint16_t>(mouse.X());
            regs.dx = static_cast<std::uint16_t>(mouse.Y());
            break;
        case 0x0004: mouse.MoveTo(regs.cx, regs.dx); break;
        case 0x0024:
            regs.bx = pc.Config().mouseVersion;
            regs.setCh(static_cast<std::uint8_t>(pc.Config().mouseType));
            regs.setCl(MouseIrq(pc.Config().mouseType));
            break;
        default: break;  // shape, ranges, handlers: accepted, nothing to report
    }
}

}  // namespace ravelton::platform
