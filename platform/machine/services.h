#pragma once
#include "platform/machine/registers.h"

namespace ravelton::platform {

class Machine;

// One handler per interrupt family; each answers as the real BIOS, DOS or driver does,
// including when the hardware or driver is absent.
void DosFunctions(Machine& pc, Registers& regs);    // INT 21h
void AbsoluteDiskRead(Machine& pc, Registers& regs);   // INT 25h
void AbsoluteDiskWrite(Machine& pc, Registers& regs);  // INT 26h
void DosIdle(Machine& pc, Registers& regs);         // INT 28h
void Multiplex(Machine& pc, Registers& regs);       // INT 2Fh

}  // namespace ravelton::platform
