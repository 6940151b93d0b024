#pragma once
#include <cstdint>

#include "platform/pc.h"

namespace ravelton {

// The BIOS tick counter's low word at 0040:006Ch, which the timer interrupt counts up 18.2
// times a second; the program times its sounds and pauses by watching it change.
inline std::uint16_t TickWord(platform::Pc& pc) {
    constexpr std::uint32_t kTickCounter = 0x46C;
    return static_cast<std::uint16_t>(pc.ReadMemory(kTickCounter) | (pc.ReadMemory(kTickCounter + 1) << 8));
}

// Reads the counter until it differs from `from`; returns the new value.
inline std::uint16_t WaitTickChange(platform::Pc& pc, std::uint16_t from) {
    std::uint16_t now = TickWord(pc);
    while (now == from) now = TickWord(pc);
    return now;
}

}  // namespace ravelton
