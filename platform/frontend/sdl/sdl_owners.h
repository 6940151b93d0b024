#pragma once
// Owners of SDL's handles: each destroyed by its own SDL call when its owner goes.
#include <SDL.h>

#include <memory>

namespace ravelton::platform {

template <auto Destroy>
struct SdlDestroy {
    template <class T>
    void operator()(T* handle) const {
        if (handle) Destroy(handle);
    }
};

using WindowOwner = std::unique_ptr<SDL_Window, SdlDestroy<SDL_DestroyWindow>>;
using SurfaceOwner = std::unique_ptr<SDL_Surface, SdlDestroy<SDL_FreeSurface>>;

}  // namespace ravelton::platform
