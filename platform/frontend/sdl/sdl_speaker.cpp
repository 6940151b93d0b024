#include "platform/frontend/sdl/sdl_speaker.h"

#include <cstdint>

namespace ravelton::platform {
namespace {
constexpr std::int16_t kAmplitude = 6000;  // a speaker, not an alarm
}

SdlSpeaker::~SdlSpeaker() {
    Close();
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSpeaker::Open() {
    if (device_ != 0) return true;
    if (noOutput_) return false;
    if (!audioStarted_) {
        audioStarted_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        noOutput_ = !audioStarted_;
        if (noOutput_) return false;
    }
    SDL_AudioSpec wanted{}, got{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;  // about 12 ms: a tone starts when the program sets it
    wanted.callback = &SdlSpeaker::Fill;
    wanted.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        noOutput_ = true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted_ = false;
        return false;
    }
    rate_ = got.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlSpeaker::Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    quietSince_.reset();
}

void SdlSpeaker::Tone(int hz) {
    toneHz_ = hz;
    if (hz > 0) Open();
}

void SdlSpeaker::Bell() {
    if (!Open()) return;
    bellSamplesLeft_ = static_cast<int>(rate_ * kBellSeconds);
}

std::optional<std::chrono::milliseconds> SdlSpeaker::Settle() {
    if (device_ == 0) return std::nullopt;
    const auto now = Clock::now();
    if (toneHz_ > 0 || bellSamplesLeft_ > 0) {
        quietSince_.reset();
        return kQuietBeforeClosing;
    }
    if (!quietSince_) quietSince_ = now;
    const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - *quietSince_);
    if (quiet < kQuietBeforeClosing) return kQuietBeforeClosing - quiet;
    Close();
    return std::nullopt;
}

void SdlSpeaker::Fill(void* self, Uint8* stream, int length) {
    auto& speaker = *static_cast<SdlSpeaker*>(self);
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const int count = length / static_cast<int>(sizeof(std::int16_t));
    int bellAtStart = speaker.bellSamplesLeft_;
    int bellLeft = bellAtStart;
    const int tone = speaker.toneHz_;
    for (int i = 0; i < count; ++i) {
        const int hz = bellLeft > 0 ? kBellHz : tone;
        if (bellLeft > 0) --bellLeft;
        // Above half the sample rate a square wave cannot be played; the real speaker's is inaudible.
        if (hz <= 0 || hz * 2 >= speaker.rate_) {
            samples[i] = 0;
            continue;
        }
        speaker.phase_ += static_cast<double>(hz) / speaker.rate_;
        if (speaker.phase_ >= 1) speaker.phase_ -= 1;
        samples[i] = speaker.phase_ < 0.5 ? kAmplitude : -kAmplitude;
    }
    // A bell rung while this fill ran starts afresh rather than being cut short.
    speaker.bellSamplesLeft_.compare_exchange_strong(bellAtStart, bellLeft);
}

}  // namespace ravelton::platform
