#pragma once
#include <string>
#include <string_view>

namespace ravelton {

class Program;

// The standard installation check INT 2Fh AH=id, AL=00h: "OK to install", "not OK to install"
// or "installed" by the AL that comes back.
std::string MultiplexCheck(Program& program, int id);
// The CD-ROM extensions answer in BX, not AL: "installed" when they count any drive letters.
std::string ProbeCdrom(Program& program);
bool ProbeDosKey(Program& program);
bool ProbeGraftabl(Program& program);
bool ProbeAppend(Program& program);
// "v" and KEYB's version, or "not installed".
std::string ProbeKeyb(Program& program);
// "n/a" before DOS 6, else "v" and the driver's version, or "not used".
std::string ProbeDoubleSpace(Program& program, std::string_view dosVersion);

}  // namespace ravelton
