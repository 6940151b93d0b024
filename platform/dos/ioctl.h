#pragma once
#include "platform/machine/registers.h"

namespace ravelton::platform {

class Machine;

// INT 21h AH=44h, device I/O control: the subfunctions this DOS has, by AL.
void DeviceIoctl(Machine& pc, Registers& regs);

}  // namespace ravelton::platform
