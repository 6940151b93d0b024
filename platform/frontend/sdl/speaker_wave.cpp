#include "platform/frontend/sdl/speaker_wave.h"

namespace ravelton::platform {
namespace {
constexpr std::int16_t kAmplitude = 6000;  // a speaker, not an alarm
}

void SpeakerWave::SetRate(int rate) {
    rate_ = rate;
    bellSamples_ = static_cast<int>(rate * kBellSeconds);
    gapSamples_ = static_cast<int>(rate * kGapSeconds);
}

bool SpeakerWave::Ring() {
    if (bells_ >= kMostBells) return false;
    ++bells_;
    return true;
}

void SpeakerWave::Fill(std::span<std::int16_t> samples) {
    for (std::int16_t& sample : samples) {
        int hz = toneHz_;
        if (bells_ > 0) {
            // In the gap the BIOS has put the speaker back as the program had it.
            if (intoBell_ < bellSamples_) hz = kBellHz;
            if (++intoBell_ == bellSamples_ + gapSamples_) intoBell_ = 0, --bells_;
        }
        // Above half the sample rate a square wave cannot be played; the real speaker's is inaudible.
        if (hz <= 0 || hz * 2 >= rate_) {
            sample = 0;
            continue;
        }
        phase_ += static_cast<double>(hz) / rate_;
        if (phase_ >= 1) phase_ -= 1;
        sample = phase_ < 0.5 ? kAmplitude : -kAmplitude;
    }
}

}  // namespace ravelton::platform
