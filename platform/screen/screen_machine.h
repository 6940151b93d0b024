#pragma once
#include <cstdint>

#include "platform/devices/keyboard.h"
#include "platform/devices/mouse.h"
#include "platform/devices/vga.h"
#include "platform/machine/machine_config.h"
#include "platform/machine/memory.h"
#include "platform/machine/registers.h"
#include "platform/machine/trace.h"

namespace ravelton::platform {

// What the screen layer asks of the machine: its memory and devices, its interrupts (the layer
// calls the BIOS and the mouse driver as a program does), a key taken, and the quit the machine
// holds. The machine implements it, so the layer stands below it.
class ScreenMachine {
public:
    virtual ~ScreenMachine() = default;
    virtual const MachineConfig& Config() const = 0;
    virtual Memory& Mem() = 0;
    virtual Vga& Video() = 0;
    virtual Keyboard& Keys() = 0;
    virtual Mouse& MouseDevice() = 0;
    // The trace, with any tones still held written first.
    virtual Trace& Log() = 0;
    virtual void Interrupt(std::uint8_t number, Registers& regs) = 0;
    virtual void KeyConsumed() = 0;
    virtual bool QuitRequested() const = 0;
    virtual void ForgetQuit() = 0;
};

}  // namespace ravelton::platform
