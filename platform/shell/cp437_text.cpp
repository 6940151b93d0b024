#include "platform/shell/cp437_text.h"

#include "tools/fontgen/cp437_unicode.h"

namespace ravelton::platform {

char32_t Cp437Character(std::uint8_t byte) {
    char32_t c = fontgen::kCp437ToUnicode[byte];
    return c == 0 ? U' ' : c;
}

std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::string Utf8FromCp437(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto byte = static_cast<std::uint8_t>(c);
        out += byte < 0x80 ? std::string(1, c) : Utf8(Cp437Character(byte));
    }
    return out;
}

}  // namespace ravelton::platform
