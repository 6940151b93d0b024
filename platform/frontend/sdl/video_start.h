#pragma once
#include <functional>
#include <string>

#include "platform/frontend/sdl/start_scope.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

// SDL's video for the window, started on the main thread, where SDL's video and events must
// live. SDL is shut down when this goes, after everything that uses it.
class VideoStart {
public:
    VideoStart() = default;
    ~VideoStart();
    VideoStart(const VideoStart&) = delete;
    VideoStart& operator=(const VideoStart&) = delete;

    // Starts SDL's video on this thread, which must be the main thread, while `build` runs on a
    // worker from `thread` (the machine has no thread of its own until the program runs on it),
    // or here first when there is no worker. Both have ended when this returns: the video is
    // ready, or SDL's reason; what `build` threw is thrown here. Once: a second start, or one
    // off the main thread, stops the process.
    Expected<void, std::string> Start(const std::function<void()>& build, ThreadStart thread = NewThread);

private:
    bool started_ = false;
};

// Whether this is the process's main thread, the one SDL's video must be started and used on.
bool OnMainThread();

}  // namespace ravelton::platform
