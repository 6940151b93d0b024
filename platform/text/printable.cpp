#include "platform/text/printable.h"

#include <cstdio>

#include "platform/text/utf8.h"

namespace ravelton::platform {
namespace {

void Escape(char byte, std::string& out) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(byte));
    out += hex;
}

// Not the control characters, the line and paragraph separators, nor the embeddings, overrides
// and isolates that would show the rest of the line in another order.
bool Shown(char32_t point) {
    return !IsControl(point) && !(point >= 0x2028 && point <= 0x202E) && !(point >= 0x2066 && point <= 0x2069);
}

}  // namespace

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c <= 0x7E) {
            out.push_back(ch);
        } else {
            Escape(ch, out);
        }
    }
    return out;
}

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto character = ReadUtf8(text);
        const std::size_t length = character ? character->length : 1;
        if (character && Shown(character->point)) {
            out.append(text.substr(0, length));
        } else {
            for (char byte : text.substr(0, length)) Escape(byte, out);
        }
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace ravelton::platform
