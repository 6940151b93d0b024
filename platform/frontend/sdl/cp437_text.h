#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace ravelton::platform {

// The code page 437 characters of UTF-8 text, as a PC keyboard can type them: printable ASCII
// and 80h..FFh. Characters the code page lacks, control codes and broken sequences are left out.
std::vector<std::uint8_t> Cp437FromUtf8(std::string_view text);
// Whether every character of the UTF-8 text is one of those (true for no text).
bool AllInCp437(std::string_view text);

}  // namespace ravelton::platform
