#pragma once
#include <SDL.h>

#include <atomic>

namespace ravelton::platform {

// The PC speaker on the host's sound output: a square wave for the timer tone, a short beep for
// the bell. Without an output device it stays silent; nothing fails.
class SdlSpeaker {
public:
    SdlSpeaker();
    ~SdlSpeaker();
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    void Tone(int hz);
    void Bell();
    // Stops the output stream once nothing sounds, so an idle program keeps the host's sound quiet.
    void Settle();

private:
    static constexpr int kBellHz = 896;  // the BIOS's beep divisor, 533h
    static constexpr double kBellSeconds = 0.25;
    static void Fill(void* self, Uint8* stream, int length);
    void Play();

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    bool playing_ = false;
    std::atomic<int> toneHz_{0};
    std::atomic<int> bellSamplesLeft_{0};
    double phase_ = 0;  // the audio thread's own
};

}  // namespace ravelton::platform
