#pragma once

namespace ravelton::platform {
class Pc;
}

namespace ravelton {

// The attention sound played when the program starts waiting for the user: three short
// 3000 Hz tones on the PC speaker, timed by the BIOS tick counter.
void Chirp(platform::Pc& pc);

}  // namespace ravelton
