#include "platform/screen/pointer.h"

#include <array>
#include <string_view>

namespace ravelton::platform {
namespace {
// '#' outline, '.' fill.
constexpr std::array<std::string_view, 16> kArrow{
    "#           ", "##          ", "#.#         ", "#..#        ", "#...#       ", "#....#      ",
    "#.....#     ", "#......#    ", "#.......#   ", "#........#  ", "#.....#####", "#..#..#    ",
    "#.# #..#    ", "##  #..#    ", "     #..#   ", "      ##    ",
};
}  // namespace

void DrawPointer(std::vector<std::uint32_t>& pixels, int width, int height, int x, int y, bool textMode) {
    if (textMode) {
        // The text-mode pointer inverts the character cell under it.
        int cellX = (x / 8) * 8, cellY = (y * height / 480 / 16) * 16;
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 8; ++col) {
                int px = cellX + col, py = cellY + row;
                if (px < width && py < height) pixels[static_cast<std::size_t>(py * width + px)] ^= 0xFFFFFF;
            }
        return;
    }
    for (int row = 0; row < static_cast<int>(kArrow.size()); ++row)
        for (int col = 0; col < static_cast<int>(kArrow[row].size()); ++col) {
            char c = kArrow[row][col];
            int px = x + col, py = y + row;
            if (c == ' ' || px >= width || py >= height) continue;
            pixels[static_cast<std::size_t>(py * width + px)] = c == '#' ? 0x000000 : 0xFFFFFF;
        }
}

}  // namespace ravelton::platform
