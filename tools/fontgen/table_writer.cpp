#include "tools/fontgen/table_writer.h"

#include <cstdio>
#include <string>

namespace ravelton::fontgen {
namespace {

std::string TableName(int cellHeight) { return "kCells" + std::to_string(cellHeight); }

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

void WriteTable(std::ostream& out, const CellFont& font) {
    out << "\n// " << font.source << ", 8x" << font.cellHeight << " cells.\n"
        << "constexpr std::array<std::uint8_t, 256 * " << font.cellHeight << "> " << TableName(font.cellHeight) << " = {\n";
    for (int code = 0; code < 256; ++code) {
        out << "   ";
        for (int row = 0; row < font.cellHeight; ++row) {
            out << ' ' << Hex(font.rows[static_cast<std::size_t>(code * font.cellHeight + row)], 2) << ',';
        }
        out << "  // " << Hex(static_cast<unsigned>(code), 2) << '\n';
    }
    out << "};\n";
}

}  // namespace

void WriteFontTables(std::ostream& out, std::span<const CellFont> fonts, int fallbackHeight) {
    out << "// Generated at build time by tools/fontgen; do not edit.\n\n"
        << "#include \"platform/devices/font.h\"\n\n"
        << "#include <array>\n\n"
        << "namespace ravelton::platform {\n"
        << "namespace {\n";
    for (const CellFont& font : fonts) WriteTable(out, font);
    out << "\n}  // namespace\n\n"
        << "std::span<const std::uint8_t> GlyphRows(int cellHeight, std::uint8_t code) {\n"
        << "  switch (cellHeight) {\n";
    for (const CellFont& font : fonts) {
        if (font.cellHeight == fallbackHeight) continue;
        out << "    case " << font.cellHeight << ":\n"
            << "      return std::span(" << TableName(font.cellHeight) << ").subspan(code * " << font.cellHeight << ", "
            << font.cellHeight << ");\n";
    }
    out << "    default:\n"
        << "      return std::span(" << TableName(fallbackHeight) << ").subspan(code * " << fallbackHeight << ", "
        << fallbackHeight << ");\n"
        << "  }\n"
        << "}\n\n"
        << "}  // namespace ravelton::platform\n";
}

}  // namespace ravelton::fontgen
