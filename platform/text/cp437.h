#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelton::platform {

// The character a code page 437 byte shows (0 shows as a blank).
char32_t Cp437Character(std::uint8_t byte);
// The byte whose glyph is the character, 01h..1Fh and 7Fh by their graphic forms; nullopt for a
// character the code page lacks.
std::optional<std::uint8_t> Cp437Byte(char32_t character);

// Code page 437 text in UTF-8, for the host: bytes below 80h as they are, the others as the
// characters they show.
std::string Utf8FromCp437(std::string_view text);
// The code page 437 characters of UTF-8 text, as a PC keyboard can type them: printable ASCII
// and 80h..FFh. Characters the code page lacks, control codes (and the graphic forms of 01h..1Fh
// and 7Fh, which would reach the program as control codes) and bytes that are not UTF-8 are
// left out.
std::vector<std::uint8_t> Cp437FromUtf8(std::string_view text);
// Whether every character of the UTF-8 text is one of those (true for no text).
bool AllInCp437(std::string_view text);

}  // namespace ravelton::platform
