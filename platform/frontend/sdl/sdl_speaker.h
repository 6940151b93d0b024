#pragma once
#include <SDL.h>

#include <chrono>
#include <optional>

#include "platform/frontend/sdl/alsa_messages.h"
#include "platform/frontend/sdl/speaker_wave.h"

namespace ravelton::platform {

// The PC speaker on the host's sound output: a square wave for the timer tone, the bells one
// after another over it (speaker_wave.h). The output is opened at the first sound and closed
// again once the speaker has been quiet for a while: while a device is open SDL's sound thread
// wakes for every buffer, even paused, and a silent speaker should cost the host nothing.
// Without an output device it stays silent, on standard error too; nothing fails.
class SdlSpeaker {
public:
    SdlSpeaker() = default;
    ~SdlSpeaker();
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    void Tone(int hz);
    void Bell();
    // Closes the output once nothing has sounded for a while. Returns how long until it wants
    // to be asked again, or nullopt when the output is closed.
    std::optional<std::chrono::milliseconds> Settle();
    bool OutputOpen() const { return device_ != 0; }

private:
    using Clock = std::chrono::steady_clock;
    // Long enough that the tones of one chirp, or bells in a row, share one opening.
    static constexpr std::chrono::milliseconds kQuietBeforeClosing{1000};
    static void Fill(void* self, Uint8* stream, int length);
    bool Open();
    void Close();
    // Runs f on the wave with the sound thread kept out of it.
    template <class F>
    auto Locked(F f);

    // Before SDL's audio starts, and until it has quit.
    std::optional<QuietAlsaMessages> quietAlsa_;
    SDL_AudioDeviceID device_ = 0;
    bool audioStarted_ = false;  // SDL's audio subsystem, set up at the first sound
    bool noOutput_ = false;      // the host has no sound output: not tried again
    std::optional<Clock::time_point> quietSince_;
    SpeakerWave wave_;  // the sound thread's while the output is open, but under its lock
};

}  // namespace ravelton::platform
