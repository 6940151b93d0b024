#include "platform/screen/pointer.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ravelton::platform {
namespace {
// '#' outline, '.' fill.
constexpr std::array<std::string_view, 16> kArrow{
    "#           ", "##          ", "#.#         ", "#..#        ", "#...#       ", "#....#      ",
    "#.....#     ", "#......#    ", "#.......#   ", "#........#  ", "#.....#####",  "#..#..#    ",
    "#.# #..#    ", "##  #..#    ", "     #..#   ", "      ##    ",
};
}  // namespace

PointerPatch DrawPointer(std::vector<std::uint32_t>& pixels, int width, int height, int x, int y, bool textMode) {
    PointerPatch patch;
    auto set = [&](int px, int py, std::uint32_t value, bool invert) {
        auto at = static_cast<std::size_t>(py * width + px);
        patch.covered.emplace_back(at, pixels[at]);
        pixels[at] = invert ? pixels[at] ^ 0xFFFFFF : value;
        if (patch.bottom < patch.top) patch.top = patch.bottom = py;
        patch.top = std::min(patch.top, py);
        patch.bottom = std::max(patch.bottom, py);
    };
    if (textMode) {
        // The text-mode pointer inverts the character cell under it.
        int cellX = (x / 8) * 8, cellY = (y * height / 480 / 16) * 16;
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 8; ++col) {
                int px = cellX + col, py = cellY + row;
                if (px < width && py < height) set(px, py, 0, true);
            }
        return patch;
    }
    for (int row = 0; row < static_cast<int>(kArrow.size()); ++row)
        for (int col = 0; col < static_cast<int>(kArrow[row].size()); ++col) {
            char c = kArrow[row][col];
            int px = x + col, py = y + row;
            if (c == ' ' || px >= width || py >= height) continue;
            set(px, py, c == '#' ? 0x000000 : 0xFFFFFF, false);
        }
    return patch;
}

void ErasePointer(std::vector<std::uint32_t>& pixels, const PointerPatch& patch) {
    for (auto it = patch.covered.rbegin(); it != patch.covered.rend(); ++it)
        if (it->first < pixels.size()) pixels[it->first] = it->second;
}

}  // namespace ravelton::platform
