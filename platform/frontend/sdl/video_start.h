#pragma once
#include <SDL.h>
#include <locale.h>

#include <memory>
#include <optional>
#include <string>

namespace ravelton::platform {

// Starts SDL's video for a window: false with SDL_GetError() saying why. Every run and test of
// the window starts it so.
bool StartVideo();

// StartVideo on a helper thread while the caller goes on: the machine and the program's first
// picture are made meanwhile. Every other SDL call comes after Wait, on the thread that made
// this object; until then that thread keeps a locale of its own, as SDL switches the process's
// locale while it opens the input method, and nothing may change the environment. SDL is shut
// down when this goes.
class VideoStart {
public:
    VideoStart();
    ~VideoStart();
    VideoStart(const VideoStart&) = delete;
    VideoStart& operator=(const VideoStart&) = delete;

    // Waits for SDL's video: nullopt when it is ready, else SDL's reason.
    const std::optional<std::string>& Wait();

    // The hints and environment SDL's start reads, set for it and put back after it.
    struct Settings;

private:
    std::unique_ptr<Settings> settings_;
    std::optional<std::string> failure_;
    locale_t ownLocale_ = nullptr;
    locale_t previousLocale_ = nullptr;
    SDL_Thread* starting_ = nullptr;
};

}  // namespace ravelton::platform
