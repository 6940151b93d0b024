#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ravelton::fontgen {

// All 256 code page 437 glyphs of one font in 8-pixel-wide cells: one byte per scan line, top row
// first, bit 7 the leftmost pixel; glyph c starts at rows[c * cellHeight].
struct CellFont {
    int cellHeight = 0;
    std::string source;  // the font file's name, for the generated file's header
    std::vector<std::uint8_t> rows;
};

}  // namespace ravelton::fontgen
