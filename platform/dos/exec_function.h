#pragma once
#include "platform/machine/registers.h"

namespace ravelton::platform {

class DosMachine;

// INT 21h AX=4B00h, load and execute. The one program this machine runs is its command
// interpreter, C:\COMMAND.COM, and it runs the user's own shell on the host; any other
// program that exists cannot be run here (invalid format), a missing one is not found.
void LoadAndExecute(DosMachine& pc, Registers& regs);
// INT 21h AH=4Dh: the return code of the program run last.
void ChildReturnCode(DosMachine& pc, Registers& regs);

}  // namespace ravelton::platform
