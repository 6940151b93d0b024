#pragma once

#include <string>

#include "tools/fontgen/cell_font.h"

namespace ravelton::fontgen {

// Renders the code page 437 glyphs of a pixel TrueType font whose design grid is 8 pixels wide and
// cellHeight pixels tall. Throws std::runtime_error when the font does not fit that cell exactly or
// lacks a glyph, so a wrong font breaks the build instead of drawing garbage.
CellFont RasterizeCp437(const std::string& fontPath, int cellHeight);

}  // namespace ravelton::fontgen
