#pragma once

namespace ravelton::platform {

// With the leak sanitizer: looks for leaks now, while the libraries SDL loaded are still there
// (once SDL_Quit unloads them, what their own data held looks lost). Call it right before
// SDL_Quit, when everything of ours is gone; later leaks go unreported. Else nothing.
void CheckLeaksBeforeSdlQuit();

}  // namespace ravelton::platform
