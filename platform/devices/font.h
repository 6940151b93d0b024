#pragma once

#include <cstdint>
#include <span>

namespace ravelton::platform {

// The VGA's character generator: the 256 code page 437 glyphs in 8-pixel-wide cells of the CGA (8 rows), EGA (14) and VGA (16)
// text fonts; the tables are generated at build time by tools/fontgen.
// One byte per scan line, top row first; bit 7 is the leftmost pixel.
// cellHeight 8, 14 or 16; any other height -> the 16 table.
std::span<const std::uint8_t> GlyphRows(int cellHeight, std::uint8_t code);

}  // namespace ravelton::platform
