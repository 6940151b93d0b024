#pragma once
#include <string>

namespace ravelton {

class Program;

// The boot drive's letter (INT 21h AX=3305h), "n/a" on a DOS without the call.
std::string BootDriveText(Program& program);
// Resets the mouse driver, keeps its button count in MouseButtons and describes the mouse, or
// "n/a" without a driver.
std::string MouseRowText(Program& program);

}  // namespace ravelton
