#pragma once
// Where a glyph sets its pixels, for tests that check text drawn in XOR or AND modes.
#include <cstdint>

#include "platform/devices/font.h"

namespace ravelton::testing {

// True when the glyph's pixel at (column, row) of its cell is set; row 0 is the top row.
inline bool GlyphPixel(int fontHeight, char code, int column, int row, bool bold = false) {
    if (column < 0 || column > 7 || row < 0 || row >= fontHeight) return false;
    int bits = platform::GlyphRows(fontHeight, static_cast<std::uint8_t>(code))[static_cast<std::size_t>(row)];
    if (bold) bits |= bits >> 1;
    return (bits & (0x80 >> column)) != 0;
}

}  // namespace ravelton::testing
