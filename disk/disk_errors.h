#pragma once
#include <cstdint>
#include <string>

namespace ravelton {

class Program;

// The message body for a failed transfer: the BIOS status's line, then the DOS code's line
// (which begins with "|"); a code missing from its table adds nothing.
std::string DiskErrorText(std::uint8_t biosStatus, std::uint8_t dosCode);
// Beep and the error alert for the AH and AL the last transfer left in the register block.
void ReportDiskError(Program& program);

}  // namespace ravelton
