#include "platform/frontend/sdl/window_background.h"

#include <SDL_syswm.h>

namespace ravelton::platform {

bool ShowBlackBackground(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    XSetWindowBackground(display, info.info.x11.window, BlackPixel(display, DefaultScreen(display)));
    // Queued before anything SDL sends next on the same connection.
    XClearWindow(display, info.info.x11.window);
    return true;
#else
    (void)window;
    return false;
#endif
}

}  // namespace ravelton::platform
