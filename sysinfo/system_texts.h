#pragma once
#include <cstdint>
#include <string>

namespace ravelton {

struct ProbeResults;

// The texts of the System information rows, from the answers the probes and the BIOS gave.
std::string VideoModeText(std::uint16_t equipment);
std::string PortsText(std::uint16_t equipment);
std::string FloppyCountText(std::uint16_t equipment);
std::string FreeMemoryText(double bufferBytes);
std::string EmsText(bool available, const ProbeResults& results);
std::string XmsText(bool available, const ProbeResults& results);
std::string MouseText(const ProbeResults& results, int buttons);

}  // namespace ravelton
