#pragma once
#include "platform/machine/registers.h"

namespace ravelton::platform {

class DosMachine;

// INT 21h handle functions: create, open, close, read, write, seek.
void CreateHandle(DosMachine& pc, Registers& regs);  // 3Ch
void OpenHandle(DosMachine& pc, Registers& regs);    // 3Dh
void CloseHandle(DosMachine& pc, Registers& regs);   // 3Eh
void ReadHandle(DosMachine& pc, Registers& regs);    // 3Fh
void WriteHandle(DosMachine& pc, Registers& regs);   // 40h
void SeekHandle(DosMachine& pc, Registers& regs);    // 42h

}  // namespace ravelton::platform
