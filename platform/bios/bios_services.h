#pragma once
#include "platform/devices/keyboard.h"
#include "platform/devices/printer_port.h"
#include "platform/devices/vga.h"
#include "platform/machine/machine_config.h"
#include "platform/machine/memory.h"
#include "platform/machine/registers.h"
#include "platform/machine/trace.h"

namespace ravelton::platform {

// What the BIOS services ask of the machine: its memory and devices, and what the machine does
// itself (the keyboard's wait, a key taken, a printer's job delivered and traced, the bell). The
// machine implements it, so the BIOS stands below it.
class BiosMachine {
public:
    virtual ~BiosMachine() = default;
    virtual const MachineConfig& Config() const = 0;
    virtual Memory& Mem() = 0;
    virtual Vga& Video() = 0;
    virtual Keyboard& Keys() = 0;
    virtual PrinterPort& Printer(int port) = 0;
    // The trace, with any tones still held written first.
    virtual Trace& Log() = 0;
    virtual void WaitPoint() = 0;
    virtual void KeyConsumed() = 0;
    virtual bool FinishPrintJob(int port) = 0;
    virtual void Bell() = 0;
};

void VideoBios(BiosMachine& pc, Registers& regs);     // INT 10h
void EquipmentList(Memory& mem, Registers& regs);     // INT 11h
void MemorySize(Memory& mem, Registers& regs);        // INT 12h
void KeyboardBios(BiosMachine& pc, Registers& regs);  // INT 16h
void PrinterBios(BiosMachine& pc, Registers& regs);   // INT 17h

}  // namespace ravelton::platform
