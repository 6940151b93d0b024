#include "platform/machine/speaker_trace.h"

#include <string>

namespace ravelton::platform {

void SpeakerTrace::Tone(int hz, MicroTime now) {
    if (sounding_) EndTone(now);
    if (hz > 0) StartTone(hz, now);
}

void SpeakerTrace::StartTone(int hz, MicroTime now) {
    sounding_ = true;
    soundingHeld_ = false;
    if (hz != kChirpHz) {
        Settle();
        trace_.Line("tone " + std::to_string(hz));
        return;
    }
    if (!held_.empty() && now - lastEnd_ > kLongestGap) Settle();
    held_.push_back(now);
    soundingHeld_ = true;
}

void SpeakerTrace::EndTone(MicroTime now) {
    sounding_ = false;
    lastEnd_ = now;
    if (!soundingHeld_) return;
    soundingHeld_ = false;
    if (now - held_.back() > kLongestTone) {
        Settle();
    } else if (held_.size() == kChirpTones) {
        held_.clear();
        trace_.Line("chirp");
    }
}

void SpeakerTrace::Settle() {
    for (std::size_t i = 0; i < held_.size(); ++i) trace_.Line("tone " + std::to_string(kChirpHz));
    held_.clear();
    soundingHeld_ = false;
}

}  // namespace ravelton::platform
