#include "platform/frontend/sdl/whole_blit.h"

#include <cstdint>
#include <cstring>

namespace ravelton::platform {
namespace {

bool Inside(const SDL_Rect& rect, const SDL_Surface* surface) {
    return rect.x >= 0 && rect.y >= 0 && rect.w >= 0 && rect.h >= 0 && rect.x + rect.w <= surface->w &&
           rect.y + rect.h <= surface->h;
}

std::uint8_t* Row(SDL_Surface* surface, int y) {
    return static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch);
}

}  // namespace

void BlitWhole(SDL_Surface* from, const SDL_Rect& rows, SDL_Surface* to, SDL_Point at, int scale) {
    SDL_Rect target{at.x, at.y, rows.w * scale, rows.h * scale};
    const bool ours = scale >= 1 && from->format->format == to->format->format && from->format->BytesPerPixel == 4 &&
                      Inside(rows, from) && Inside(target, to) && !SDL_MUSTLOCK(from) && !SDL_MUSTLOCK(to);
    if (!ours) {
        SDL_BlitScaled(from, &rows, to, &target);
        return;
    }
    const auto rowBytes = static_cast<std::size_t>(target.w) * 4;
    for (int y = 0; y < rows.h; ++y) {
        const auto* source = reinterpret_cast<const std::uint32_t*>(Row(from, rows.y + y)) + rows.x;
        std::uint8_t* first = Row(to, target.y + y * scale) + static_cast<std::size_t>(target.x) * 4;
        auto* pixel = reinterpret_cast<std::uint32_t*>(first);
        for (int x = 0; x < rows.w; ++x)
            for (int copy = 0; copy < scale; ++copy) *pixel++ = source[x];
        for (int again = 1; again < scale; ++again)
            std::memcpy(Row(to, target.y + y * scale + again) + static_cast<std::size_t>(target.x) * 4, first, rowBytes);
    }
}

}  // namespace ravelton::platform
