#include <cctype>
#include <string>

#include "app/program.h"
#include "hexedit/editing.h"
#include "hexedit/editor_window.h"
#include "ui/chirp.h"
#include "ui/numbers.h"

namespace ravelton {

void ConvertNumber(Program& program) {
    std::string input = InfoAreaEntry(program, "Convert: ", window::kX1 + 492, 7, InputFilter::Hex);
    std::int32_t v = TruncToInt32(TextValue(input));
    Chirp(program.Pc());
    std::string text = "||";
    if (!input.empty() && input[0] == '$') {
        std::string upper;
        for (char c : input) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        text += "Hex to DECimal||" + upper + " = " + DecimalText(v) + " ";
    } else {
        text += "DECimal to HEX||" + DecimalText(v) + " = $" + HexText(static_cast<std::uint32_t>(v)) + " ";
    }
    // Only codes 0..255 have a character; "|" and "\" would be read as the box's own marks, so
    // they are marked as meant literally.
    if (v >= 0 && v < 256) {
        char c = static_cast<char>(v);
        text += "(";
        if (c == '|' || c == '\\') text += '\\';
        text += c;
        text += ") ";
    }
    program.Alert(1, text, 1, "OK!");
}

}  // namespace ravelton
