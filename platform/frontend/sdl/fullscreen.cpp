#include "platform/frontend/sdl/fullscreen.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace ravelton::platform {
namespace {

// A window property of 32-bit items, read whole; empty when it is not there.
std::vector<unsigned long> Property(Display* display, Window window, Atom name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, type, &actualType, &format, &count, &after, &data) == Success &&
        actualType == type && format == 32 && data)
        items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data) XFree(data);
    return items;
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Whether a window manager runs that does full screen, as the desktop standard has it say so:
// the root names a window that names itself back, and lists the full-screen state. A manager
// that went away leaves the root naming a window that is gone.
bool ManagerDoesFullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;  // a compositor does
    Display* display = info.info.x11.display;
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (check == None || supported == None || fullscreen == None) return false;
    const auto named = Property(display, root, check, XA_WINDOW);
    if (named.empty()) return false;
    XSync(display, False);
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreError);
    const auto self = Property(display, static_cast<Window>(named[0]), check, XA_WINDOW);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (self.empty() || self[0] != named[0]) return false;
    for (unsigned long atom : Property(display, root, supported, XA_ATOM))
        if (atom == fullscreen) return true;
    return false;
}

}  // namespace

bool Fullscreen::On(SDL_Window* window) const {
    return byHand_ || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Fullscreen::Toggle(SDL_Window* window) {
    if (byHand_) {
        SDL_SetWindowSize(window, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
        byHand_ = false;
        return;
    }
    if (On(window)) {
        SDL_SetWindowFullscreen(window, 0);
        return;
    }
    if (ManagerDoesFullscreen(window)) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen) != 0) return;
    SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
    // SDL places the window's frame, as the last window manager drew it; with none left, the
    // window itself must go to the corner.
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
    SDL_SetWindowPosition(window, screen.x + left, screen.y + top);
    SDL_SetWindowSize(window, screen.w, screen.h);
    SDL_RaiseWindow(window);
    byHand_ = true;
}

}  // namespace ravelton::platform
