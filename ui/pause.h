#pragma once

namespace ravelton::platform {
class Pc;
}

namespace ravelton {

// Waits until the BIOS tick counter has changed n + 1 times (n to n + 1 ticks of about
// 55 ms), giving DOS idle calls meanwhile.
void Pause(platform::Pc& pc, int n);

}  // namespace ravelton
