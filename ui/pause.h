#pragma once

namespace ravelton {

class Program;

// Waits until the BIOS tick counter has changed n + 1 times (n to n + 1 ticks of about
// 55 ms), giving DOS idle calls meanwhile.
void Pause(Program& program, int n);

}  // namespace ravelton
