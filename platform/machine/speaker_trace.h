#pragma once
#include <cstddef>
#include <vector>

#include "platform/machine/frontend.h"
#include "platform/machine/trace.h"

namespace ravelton::platform {

// Writes the speaker's sounds to the trace: the program's attention sound (three short tones
// of divisor 397, about a tick each, a few ticks apart) as one line `chirp`, any other tone
// as `tone HZ`. Tones that may still become a chirp are held back; anything else the trace
// logs in between means they were not one, so the machine settles them before each line.
class SpeakerTrace {
public:
    static constexpr int kChirpHz = 3005;  // 1193180 / 397, rounded

    explicit SpeakerTrace(Trace& trace) : trace_(trace) {}
    // The speaker changed at machine time `now`: a tone of hz, or silence for 0.
    void Tone(int hz, MicroTime now);
    // Writes the held tones as plain tones.
    void Settle();

private:
    static constexpr std::size_t kChirpTones = 3;
    static constexpr MicroTime kTick = 54925;
    static constexpr MicroTime kLongestTone = 2 * kTick;  // a chirp tone ends at the next tick
    static constexpr MicroTime kLongestGap = 4 * kTick;   // and the next starts two ticks on

    void StartTone(int hz, MicroTime now);
    void EndTone(MicroTime now);

    Trace& trace_;
    std::vector<MicroTime> held_;  // start times of the chirp-like tones so far
    bool sounding_ = false;        // a tone is on
    bool soundingHeld_ = false;    // and it is the last of held_
    MicroTime lastEnd_ = 0;
};

}  // namespace ravelton::platform
