#include "platform/frontend/sdl/video_start.h"

#include <SDL.h>
#include <sched.h>

#include <optional>
#include <string>
#include <utility>

#include "platform/frontend/headless/printable.h"
#include "platform/frontend/sdl/compose_table.h"
#include "platform/frontend/sdl/environment.h"
#include "platform/frontend/sdl/sdl_leak_check.h"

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

// What SDL's video start reads besides the display, set for it and put back after it.
struct VideoStart::Settings {
    Settings() {
        // A utility left open on the desktop lets the screen saver come, as a terminal does.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    }
    // SDL connects to the session bus as it starts, for screen-saver inhibition and input-method
    // daemons, neither of which this window uses: X's own input method gives the layout's
    // characters. Where no bus runs, the bus library would spawn a launcher to start one. While
    // SDL starts, the bus address names no transport, so it gives up at once.
    EnvironmentOverride noBus{"DBUS_SESSION_BUS_ADDRESS", "disabled:"};
    Cp437ComposeTable compose;
};

bool StartVideo() {
    VideoStart::Settings settings;
    return InitDesktopVideo();
}

VideoStart::VideoStart() : settings_(std::make_unique<Settings>()) {
    ownLocale_ = newlocale(LC_ALL_MASK, "C", nullptr);
    if (ownLocale_) previousLocale_ = uselocale(ownLocale_);
    // An SDL thread: SDL frees what it keeps for a thread of its own when it ends.
    starting_ = SDL_CreateThread(
        [](void* self) {
            auto* start = static_cast<VideoStart*>(self);
            if (!InitDesktopVideo()) start->failure_ = SDL_GetError();
            return 0;
        },
        "video start", this);
    if (!starting_ && !InitDesktopVideo()) failure_ = SDL_GetError();
    // A new thread often starts on its maker's processor and waits there while the maker works
    // on; given the processor once, it starts at once, and its first wait for the display
    // moves it to a free one.
    sched_yield();
}

const std::optional<std::string>& VideoStart::Wait() {
    if (!settings_) return failure_;
    SDL_WaitThread(std::exchange(starting_, nullptr), nullptr);
    settings_.reset();
    if (ownLocale_) {
        uselocale(previousLocale_);
        freelocale(ownLocale_);
        ownLocale_ = nullptr;
    }
    return failure_;
}

VideoStart::~VideoStart() {
    Wait();
    CheckLeaksBeforeSdlQuit();
    SDL_Quit();
}

}  // namespace ravelton::platform
