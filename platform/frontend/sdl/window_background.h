#pragma once
#include <SDL.h>

namespace ravelton::platform {

// Gives the window a black background of the display's own, painted by the display at once
// (on X). True when the window is then known to show black, so that a first picture need only
// send what is not black; false where that cannot be done.
bool ShowBlackBackground(SDL_Window* window);

}  // namespace ravelton::platform
