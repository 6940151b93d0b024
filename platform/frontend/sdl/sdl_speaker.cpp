#include "platform/frontend/sdl/sdl_speaker.h"

#include <cstdint>

namespace ravelton::platform {

template <class F>
auto SdlSpeaker::Locked(F f) {
    struct Lock {
        SDL_AudioDeviceID device;
        ~Lock() {
            if (device != 0) SDL_UnlockAudioDevice(device);
        }
    } lock{device_};
    if (device_ != 0) SDL_LockAudioDevice(device_);
    return f(wave_);
}

SdlSpeaker::~SdlSpeaker() {
    Close();
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    quietAlsa_.reset();
}

bool SdlSpeaker::Open() {
    if (device_ != 0) return true;
    if (noOutput_) return false;
    if (!audioStarted_) {
        if (!quietAlsa_) quietAlsa_.emplace();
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
    wave_.SetRate(got.freq);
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
    Locked([hz](SpeakerWave& wave) { wave.SetTone(hz); });
    if (hz > 0) Open();
}

void SdlSpeaker::Bell() {
    if (!Open()) return;
    Locked([](SpeakerWave& wave) { wave.Ring(); });
}

std::optional<std::chrono::milliseconds> SdlSpeaker::Settle() {
    if (device_ == 0) return std::nullopt;
    const auto now = Clock::now();
    if (Locked([](const SpeakerWave& wave) { return wave.Sounding(); })) {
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
    // SDL holds the device's lock around its callback.
    static_cast<SdlSpeaker*>(self)->wave_.Fill(
        {reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / sizeof(std::int16_t)});
}

}  // namespace ravelton::platform
