#pragma once
#include <cstdint>
#include <string>

namespace ravelton {

// What the system probes leave for the System information screen to read right after each call.
struct ProbeResults {
    // ProbeDosVersion: where DOS runs, as the true-version call tells it (DOS 5 on).
    bool dosFlagsKnown = false;
    bool dosInRom = false;
    bool dosInHma = false;
    // ProbeEms: 16 KB pages.
    std::uint16_t emsFreePages = 0, emsTotalPages = 0;
    std::string emsStatus;
    // ProbeXms: KB; the error code of the free-memory query.
    std::string xmsVersion;
    std::uint16_t xmsLargestFree = 0, xmsTotalFree = 0;
    std::uint8_t xmsError = 0;
    // ProbeMouseType.
    std::string mouseVersion, mouseType, mouseIrq;
};

}  // namespace ravelton
