#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ravelton::platform {

// A character read from the front of UTF-8 text: its code point and how many bytes it took.
struct Utf8Character {
    char32_t point;
    std::size_t length;
    bool operator==(const Utf8Character&) const = default;
};

// The character the text starts with, or nullopt when the bytes there are not well-formed UTF-8
// (no text, a byte that cannot start a character, a cut or broken sequence, an overlong form, a
// surrogate, a code point above 10FFFFh). A reader that goes on passes over that one byte.
std::optional<Utf8Character> ReadUtf8(std::string_view text);
// The UTF-8 form of a code point; a surrogate or a code point above 10FFFFh is no character and
// gives U+FFFD's.
std::string Utf8(char32_t point);
// The control characters: C0, DEL and C1.
bool IsControl(char32_t point);

}  // namespace ravelton::platform
