#pragma once
#include <string>
#include <string_view>

namespace ravelton::platform {

// A text that is safe to write to a terminal: every byte outside 20h..7Eh as \xNN, so a
// message that echoes what the user gave can neither break its line nor drive the terminal.
std::string Printable(std::string_view text);

}  // namespace ravelton::platform
