#pragma once
#include "platform/machine/registers.h"

namespace ravelton::platform {

class Machine;

// INT 21h handle functions: create, open, close, read, write, seek.
void CreateHandle(Machine& pc, Registers& regs);  // 3Ch
void OpenHandle(Machine& pc, Registers& regs);    // 3Dh
void CloseHandle(Machine& pc, Registers& regs);   // 3Eh
void ReadHandle(Machine& pc, Registers& regs);    // 3Fh
void WriteHandle(Machine& pc, Registers& regs);   // 40h
void SeekHandle(Machine& pc, Registers& regs);    // 42h

}  // namespace ravelton::platform
