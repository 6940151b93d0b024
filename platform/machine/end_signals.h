#pragma once

namespace ravelton::platform {

// While one lives, SIGTERM, SIGHUP and SIGINT do not kill the process where it stands: each is
// noted, and the machine ends the run at its next safe point (a wait, a spin on the clock, the
// start of a service), so that no write is cut in two and the journal stays whole. The handler
// only sets a flag and writes a byte to a pipe, which a front-end asleep in its event wait
// watches. One lives at a time, in the runner; the previous handlers come back with it.
class EndSignals {
public:
    EndSignals();
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // A terminal signal came while one lived.
    static bool Raised();
    // Readable once a signal came; -1 while none lives.
    static int WakeFd();
};

}  // namespace ravelton::platform
