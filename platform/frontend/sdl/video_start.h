#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/frontend/sdl/start_scope.h"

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
    // or here first when there is no worker. Both have ended when this returns: nullopt when the
    // video is ready, else SDL's reason; what `build` threw is thrown here. Once.
    std::optional<std::string> Start(const std::function<void()>& build, ThreadStart thread = NewThread);

private:
    bool started_ = false;
};

// Whether this is the process's main thread, the one SDL's video must be started and used on.
bool OnMainThread();

}  // namespace ravelton::platform
