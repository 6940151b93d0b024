#pragma once
#include <cstdint>

#include "platform/devices/mouse.h"
#include "platform/machine/machine_config.h"
#include "platform/machine/registers.h"

namespace ravelton::platform {

// What the mouse driver asks of the machine beyond the mouse: its waits and the reading of the
// buttons, which the machine times. The machine implements it, so the drivers stand below it.
class MouseMachine {
public:
    virtual ~MouseMachine() = default;
    virtual const MachineConfig& Config() const = 0;
    virtual Mouse& MouseDevice() = 0;
    virtual bool MouseInputPending() const = 0;
    virtual bool MousePollWaits() = 0;
    virtual void MouseWaitPoint() = 0;
    virtual std::uint16_t ReadMouseButtons() = 0;
};

void MouseDriver(MouseMachine& pc, Registers& regs);                // INT 33h
void ExpandedMemory(const MachineConfig& config, Registers& regs);  // INT 67h
void XmsDriver(const MachineConfig& config, Registers& regs);       // the XMS entry point, by far call

}  // namespace ravelton::platform
