#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace ravelton::platform {

// The pixels the pointer covers, kept so that it can be taken off again.
struct PointerPatch {
    std::vector<std::pair<std::size_t, std::uint32_t>> covered;
    int top = 0, bottom = -1;
};

// Draws the mouse pointer (the standard arrow, hot spot at its tip) over a picture.
PointerPatch DrawPointer(std::vector<std::uint32_t>& pixels, int width, int height, int x, int y, bool textMode);
void ErasePointer(std::vector<std::uint32_t>& pixels, const PointerPatch& patch);

}  // namespace ravelton::platform
