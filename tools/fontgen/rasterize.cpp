#include "tools/fontgen/rasterize.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/text/cp437_table.h"

namespace ravelton::fontgen {
namespace {

constexpr int kCellWidth = 8;

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

[[noreturn]] void Fail(const std::string& fontPath, const std::string& what) { throw std::runtime_error(fontPath + ": " + what); }

std::string CodeName(int code, char32_t codePoint) {
    char text[32];
    std::snprintf(text, sizeof text, "code %d (U+%04X)", code, static_cast<unsigned>(codePoint));
    return text;
}

// The fonts are drawn on a grid of whole pixels; find the size at which one grid unit is one
// pixel, i.e. where ascender to descender spans exactly the cell, and where the baseline falls.
struct Grid {
    int pixelsPerEm = 0;
    int baselineRow = 0;
};

Grid FitCell(FT_Face face, const std::string& fontPath, int cellHeight) {
    const long em = face->units_per_EM;
    const long span = face->ascender - face->descender;
    if (span <= 0 || (cellHeight * em) % span != 0) {
        Fail(fontPath, "its line height does not divide into " + std::to_string(cellHeight) + " pixels");
    }
    Grid grid;
    grid.pixelsPerEm = static_cast<int>(cellHeight * em / span);
    if ((face->ascender * grid.pixelsPerEm) % em != 0) {
        Fail(fontPath, "its baseline does not fall on a pixel row");
    }
    grid.baselineRow = static_cast<int>(face->ascender * grid.pixelsPerEm / em);
    return grid;
}

void DrawGlyph(FT_Face face, const Grid& grid, const std::string& fontPath, int code, CellFont& font) {
    const char32_t codePoint = platform::kCp437ToUnicode[code];
    if (codePoint == 0) return;  // no glyph: the cell stays blank
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (index == 0) Fail(fontPath, "no glyph for " + CodeName(code, codePoint));
    // No hinting: the outlines already sit on the pixel grid, and a hinter could only move them.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) != 0) {
        Fail(fontPath, "cannot render " + CodeName(code, codePoint));
    }
    const FT_GlyphSlot slot = face->glyph;
    if (slot->advance.x != kCellWidth * 64) {
        Fail(fontPath, CodeName(code, codePoint) + " is not " + std::to_string(kCellWidth) + " pixels wide");
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
        Fail(fontPath, "FreeType did not give a monochrome bitmap for " + CodeName(code, codePoint));
    }
    const int top = grid.baselineRow - slot->bitmap_top;
    const int left = slot->bitmap_left;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        const unsigned char* line = bitmap.buffer + static_cast<long>(r) * bitmap.pitch;
        for (unsigned c = 0; c < bitmap.width; ++c) {
            if ((line[c / 8] & (0x80 >> (c % 8))) == 0) continue;
            const int y = top + static_cast<int>(r);
            const int x = left + static_cast<int>(c);
            if (y < 0 || y >= font.cellHeight || x < 0 || x >= kCellWidth) {
                Fail(fontPath, CodeName(code, codePoint) + " spills out of the cell");
            }
            font.rows[static_cast<std::size_t>(code * font.cellHeight + y)] |= static_cast<std::uint8_t>(0x80 >> x);
        }
    }
}

}  // namespace

CellFont RasterizeCp437(const std::string& fontPath, int cellHeight) {
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) throw std::runtime_error("cannot start FreeType");
    const LibraryPtr library(rawLibrary);

    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), fontPath.c_str(), 0, &rawFace) != 0) {
        Fail(fontPath, "cannot open the font");
    }
    const FacePtr face(rawFace);
    if (!FT_IS_SCALABLE(face.get())) Fail(fontPath, "not an outline font");

    const Grid grid = FitCell(face.get(), fontPath, cellHeight);
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(grid.pixelsPerEm)) != 0) {
        Fail(fontPath, "cannot set " + std::to_string(grid.pixelsPerEm) + " pixels per em");
    }

    CellFont font;
    font.cellHeight = cellHeight;
    font.source = std::filesystem::path(fontPath).filename().string();
    font.rows.assign(static_cast<std::size_t>(256 * cellHeight), 0);
    for (int code = 0; code < 256; ++code) DrawGlyph(face.get(), grid, fontPath, code, font);
    return font;
}

}  // namespace ravelton::fontgen
