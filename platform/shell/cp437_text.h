#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ravelton::platform {

// The character a code page 437 byte shows (0 shows as a blank).
char32_t Cp437Character(std::uint8_t byte);
// The UTF-8 form of a character, and of a code page 437 text, for the host.
std::string Utf8(char32_t c);
std::string Utf8FromCp437(std::string_view text);

}  // namespace ravelton::platform
