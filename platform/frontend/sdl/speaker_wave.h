#pragma once
#include <cstdint>
#include <span>

namespace ravelton::platform {

// The samples the PC speaker gives: the program's timer tone, and over it the bells in turn.
// A bell is the BIOS's 896 Hz tone and then the 1/64 s it keeps the speaker quiet before it
// will beep again, so bells rung together are heard one by one, each with its gap.
//
// Bells wait their turn only up to kMostBells (the one sounding counted); a bell rung while that
// many are still to sound is dropped. A program's few bells in a row are each heard; a held key
// into a full key buffer, which rings at every repeat, beeps on without pause while held and
// falls silent within a second of its release, much as the real keyboard handler drops the keys
// that come while it beeps, instead of beeping on for as long again as it was held.
//
// Not thread-safe: the sound output locks itself out of its callback around each call.
class SpeakerWave {
public:
    static constexpr int kBellHz = 896;  // the BIOS's beep divisor, 533h
    static constexpr double kBellSeconds = 0.25;
    static constexpr double kGapSeconds = 1.0 / 64;
    static constexpr int kMostBells = 4;

    explicit SpeakerWave(int rate = 44100) { SetRate(rate); }
    void SetRate(int rate);
    void SetTone(int hz) { toneHz_ = hz; }
    // False when the bell was dropped: too many are still to sound.
    bool Ring();
    bool Sounding() const { return toneHz_ > 0 || bells_ > 0; }
    void Fill(std::span<std::int16_t> samples);

    int BellSamples() const { return bellSamples_; }
    int GapSamples() const { return gapSamples_; }

private:
    int rate_ = 0;
    int bellSamples_ = 0, gapSamples_ = 0;
    int toneHz_ = 0;
    int bells_ = 0;     // still to sound, the current one counted
    int intoBell_ = 0;  // samples of the current bell and its gap already given
    double phase_ = 0;  // of the square wave, in periods
};

}  // namespace ravelton::platform
