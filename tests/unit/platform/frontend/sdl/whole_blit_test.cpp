// The window's whole-factor copy of picture rows, against the pixels each window pixel must show.
#include "platform/frontend/sdl/whole_blit.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/frontend/sdl/sdl_owners.h"

namespace ravelton::platform {
namespace {

// The colour Surface fills with, packed as Rgb returns it, so a window pixel the copy never wrote
// compares equal to it.
constexpr std::uint32_t kUntouched = 0x00ABCDEF;

SurfaceOwner Surface(int width, int height, Uint32 format) {
    SurfaceOwner surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, 0xAB, 0xCD, 0xEF));
    return surface;
}

// Pitch counts bytes, so the row is found before the cast to 32-bit pixels. Decoding through the
// surface's own format lets an RGB888 picture be compared with a BGR888 window.
std::uint32_t Rgb(const SDL_Surface* surface, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch;
    const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

// The rows are in picture pixels, the landing point in window pixels.
struct BlitCase {
    const char* name;
    SDL_Rect rows;
    SDL_Point at;
    int scale;
    Uint32 targetFormat;
};

TEST(BlitWhole, EachPictureRowLandsAsScaleSquaresAndNothingElseChanges) {
    // A 4x3 picture whose every pixel differs.
    SurfaceOwner picture = Surface(4, 3, SDL_PIXELFORMAT_RGB888);
    // From 0x100020 at the top left to 0x300080 at the bottom right; none equals the fill colour.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(picture->pixels) + y * picture->pitch)[x] =
                0x100000u * static_cast<std::uint32_t>(y + 1) + 0x20u * static_cast<std::uint32_t>(x + 1);
    // At 3 from (4, 8), two rows of four end exactly at 16x14; at 2 from (12, 10), the copy would
    // reach 20x16 and must be cut.
    const BlitCase cases[] = {
        {"all rows at 2", {0, 0, 4, 3}, {1, 2}, 2, SDL_PIXELFORMAT_RGB888},
        {"the middle row at 3", {0, 1, 4, 1}, {2, 5}, 3, SDL_PIXELFORMAT_RGB888},
        {"at 1 in the corner", {0, 0, 4, 3}, {0, 0}, 1, SDL_PIXELFORMAT_RGB888},
        {"to the window's last pixel", {0, 1, 4, 2}, {4, 8}, 3, SDL_PIXELFORMAT_RGB888},
        {"another format", {0, 0, 4, 3}, {1, 1}, 2, SDL_PIXELFORMAT_BGR888},
        {"partly outside", {0, 0, 4, 3}, {12, 10}, 2, SDL_PIXELFORMAT_RGB888},
    };
    for (const BlitCase& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceOwner window = Surface(16, 14, c.targetFormat);
        BlitWhole(picture.get(), c.rows, window.get(), c.at, c.scale);
        for (int y = 0; y < window->h; ++y)
            for (int x = 0; x < window->w; ++x) {
                // In the middle-row case, window (7, 6) gives picture (1, 1). Division truncates
                // toward zero, so x = 1, left of the copy, also gives column 0; hence the separate
                // test against the landing point.
                const int px = (x - c.at.x) / c.scale + c.rows.x, py = (y - c.at.y) / c.scale + c.rows.y;
                const bool inside = x >= c.at.x && y >= c.at.y && px < c.rows.x + c.rows.w && py < c.rows.y + c.rows.h;
                // Rgb checks no bounds, so the picture is read only for positions inside.
                const std::uint32_t expected = inside ? Rgb(picture.get(), px, py) : kUntouched;
                ASSERT_EQ(Rgb(window.get(), x, y), expected) << "at " << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace ravelton::platform
