#include "platform/frontend/sdl/refusal_box.h"

#include <SDL.h>

namespace ravelton::platform {

void ShowRefusalBox(const std::string& title, const std::string& message) {
    // SDL shows it without being started, on the display the environment names.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

}  // namespace ravelton::platform
