#pragma once
#include <string>

#include "platform/machine/registers.h"

namespace ravelton::platform {

class DosMachine;

// INT 21h AH=44h, device I/O control: the subfunctions this DOS has, by AL.
void DeviceIoctl(DosMachine& pc, Registers& regs);
// Puts `text` (cut to 127 characters) in the DOS segment and points ES:DI at it.
void PointAtText(DosMachine& pc, Registers& regs, const std::string& text);

}  // namespace ravelton::platform
