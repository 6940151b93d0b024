#pragma once

namespace ravelton::platform {

// Starts SDL's video for a window: false with SDL_GetError() saying why. Every run and test of
// the window starts it so.
bool StartVideo();

}  // namespace ravelton::platform
