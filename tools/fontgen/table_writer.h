#pragma once

#include <ostream>
#include <span>

#include "tools/fontgen/cell_font.h"

namespace ravelton::fontgen {

// Writes the C++ source that defines ravelton::platform::GlyphRows (platform/devices/font.h) over
// the given fonts; a cell height without a font of its own gets the fallback font's glyphs.
void WriteFontTables(std::ostream& out, std::span<const CellFont> fonts, int fallbackHeight);

}  // namespace ravelton::fontgen
