#pragma once
#include <string>
#include <string_view>

namespace ravelton::platform {

// A text that is safe to write to a terminal: every byte outside 20h..7Eh as \xNN, so a
// message that echoes what the user gave can neither break its line nor drive the terminal.
std::string Printable(std::string_view text);
// The same safety for a terminal that reads UTF-8, as a user's host paths are written: valid
// UTF-8 of printable characters stays as it is; control characters, the characters that turn
// the direction of the line, and every byte that is not part of valid UTF-8 become \xNN.
std::string TerminalText(std::string_view text);

}  // namespace ravelton::platform
