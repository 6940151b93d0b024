#pragma once
#include <SDL.h>

namespace ravelton::platform {

// F11's full screen, on and off. Where a window manager does full screen, it is asked to. On a
// bare X server, with no window manager, asking would leave SDL taking the window for the
// screen's size while it keeps its own, and the picture would be drawn shifted and cut: there
// the window itself is moved and sized to cover the screen, and put back after.
class Fullscreen {
public:
    void Toggle(SDL_Window* window);
    bool On(SDL_Window* window) const;

private:
    bool byHand_ = false;  // covering the screen without a window manager
    SDL_Rect windowed_{};  // where the window was before
};

}  // namespace ravelton::platform
