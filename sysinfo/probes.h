#pragma once
#include <string>

namespace ravelton {

class Program;
struct ProbeResults;

// The DOS version as "major.minor" (6.22, 5.0, 7.10); where DOS runs goes to the probe results.
std::string ProbeDosVersion(Program& program);
// "(running from RAM in conventional memory)" and the like, or "" when DOS did not say.
std::string DosLocationText(const ProbeResults& results);
// True when an expanded-memory manager answers; page counts and status text in the results.
bool ProbeEms(Program& program);
// True when an extended-memory driver answers; version, free memory and error code in the results.
bool ProbeXms(Program& program);
// The mouse driver's version, type and IRQ texts; the caller has reset the driver first.
void ProbeMouseType(Program& program);

}  // namespace ravelton
