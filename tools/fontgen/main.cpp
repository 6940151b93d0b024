// Turns the PC pixel fonts into the glyph tables behind platform/devices/font.h.
//
//   fontgen OUTPUT.cpp HEIGHT FONT.ttf [HEIGHT FONT.ttf ...]
//
// The output is written under a temporary name and renamed, so a failed run never leaves a file
// that the build would take as up to date.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/fontgen/cell_font.h"
#include "tools/fontgen/rasterize.h"
#include "tools/fontgen/table_writer.h"

namespace {

// The heights the screen layer asks for; any other height falls back to the VGA font.
const std::set<int> kCellHeights = {8, 14, 16};
constexpr int kFallbackHeight = 16;

int ParseHeight(const std::string& text) {
    std::size_t used = 0;
    int height = 0;
    try {
        height = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || kCellHeights.count(height) == 0) {
        throw std::runtime_error("cell height must be 8, 14 or 16, not '" + text + "'");
    }
    return height;
}

void WriteAtomically(const std::filesystem::path& output, const std::vector<ravelton::fontgen::CellFont>& fonts) {
    std::filesystem::path temporary = output;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot create " + temporary.string());
        ravelton::fontgen::WriteFontTables(out, fonts, kFallbackHeight);
        out.close();
        if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, output);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp HEIGHT FONT.ttf [HEIGHT FONT.ttf ...]\n", argv[0]);
        return 2;
    }
    try {
        std::vector<ravelton::fontgen::CellFont> fonts;
        std::set<int> seen;
        for (int i = 2; i < argc; i += 2) {
            const int height = ParseHeight(argv[i]);
            if (!seen.insert(height).second) {
                throw std::runtime_error("cell height " + std::to_string(height) + " given twice");
            }
            fonts.push_back(ravelton::fontgen::RasterizeCp437(argv[i + 1], height));
        }
        if (seen != kCellHeights) throw std::runtime_error("need one font each for 8, 14 and 16");
        WriteAtomically(argv[1], fonts);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fontgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
