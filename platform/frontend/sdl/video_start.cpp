#include "platform/frontend/sdl/video_start.h"

#include <SDL.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/frontend/sdl/environment.h"
#include "platform/frontend/sdl/misuse.h"
#include "platform/frontend/sdl/sdl_leak_check.h"
#include "platform/text/printable.h"

namespace ravelton::platform {
namespace {

// SDL's video on the desktop whose display is named, X first where both are, as SDL prefers:
// SDL would otherwise go on to drivers that show nothing where no display server answers, and
// the program would run where nobody sees it. A driver the user names is taken as named.
bool InitDesktopVideo() {
    if (NonEmptyEnvironment("SDL_VIDEODRIVER")) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    std::string drivers, displays;
    for (const auto& [variable, driver] : {std::pair{"DISPLAY", "x11"}, std::pair{"WAYLAND_DISPLAY", "wayland"}})
        if (const char* value = NonEmptyEnvironment(variable)) {
            drivers += (drivers.empty() ? "" : ",") + std::string(driver);
            displays += (displays.empty() ? "" : ", ") + std::string(variable) + "=" + Printable(value);
        }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    SDL_SetError("no display server answers (%s)", displays.empty() ? "none is named" : displays.c_str());
    return false;
}

}  // namespace

bool OnMainThread() { return gettid() == getpid(); }

Expected<void, std::string> VideoStart::Start(const std::function<void()>& build, ThreadStart thread) {
    if (!OnMainThread()) Misuse("SDL's video is started on the main thread only");
    if (started_) Misuse("SDL's video is started once");
    started_ = true;
    // A utility left open on the desktop lets the screen saver come, as a terminal does.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    Expected<void, std::string> started;
    std::exception_ptr buildFailure;
    {
        StartScope scope;
        scope.Beside(build, thread);
        if (!InitDesktopVideo()) started = Fail(std::string(SDL_GetError()));
        buildFailure = scope.Join();
    }
    // Where the window's picture goes through GL (SDL has no software surface for a Wayland
    // window), GL stays loaded until SDL quits instead of going with the window: what its driver
    // keeps for the process is then its own still when leaks are looked for, not lost memory.
    if (const char* driver = SDL_GetCurrentVideoDriver(); started && driver && std::string_view(driver) != "x11")
        SDL_GL_LoadLibrary(nullptr);
    if (buildFailure) std::rethrow_exception(buildFailure);
    return started;
}

VideoStart::~VideoStart() {
    if (!started_) return;
    CheckLeaksBeforeSdlQuit();
    SDL_Quit();
}

}  // namespace ravelton::platform
