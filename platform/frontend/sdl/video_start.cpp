#include "platform/frontend/sdl/video_start.h"

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/frontend/sdl/compose_table.h"

namespace ravelton::platform {
namespace {

// SDL connects to the session bus as it starts, for screen-saver inhibition and input-method
// daemons, neither of which this window uses: X's own input method gives the layout's
// characters. Where no bus runs, the bus library would spawn a launcher to start one. While SDL
// starts, the bus address names no transport, so it gives up at once; then it is put back.
class NoSessionBus {
public:
    NoSessionBus() {
        if (const char* address = std::getenv(kVariable)) saved_ = address;
        setenv(kVariable, "disabled:", 1);
    }
    ~NoSessionBus() {
        if (saved_)
            setenv(kVariable, saved_->c_str(), 1);
        else
            unsetenv(kVariable);
    }
    NoSessionBus(const NoSessionBus&) = delete;
    NoSessionBus& operator=(const NoSessionBus&) = delete;

private:
    static constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";
    std::optional<std::string> saved_;
};

}  // namespace

bool StartVideo() {
    // A utility left open on the desktop lets the screen saver come, as a terminal does.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    NoSessionBus noBus;
    Cp437ComposeTable compose;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace ravelton::platform
