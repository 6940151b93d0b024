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
using RendererOwner = std::unique_ptr<SDL_Renderer, SdlDestroy<SDL_DestroyRenderer>>;
using TextureOwner = std::unique_ptr<SDL_Texture, SdlDestroy<SDL_DestroyTexture>>;

}  // namespace ravelton::platform
