#pragma once
#include <cstdint>
#include <vector>

namespace ravelton::platform {

// Draws the mouse pointer (the standard arrow, hot spot at its tip) over a presented picture.
void DrawPointer(std::vector<std::uint32_t>& pixels, int width, int height, int x, int y, bool textMode);

}  // namespace ravelton::platform
