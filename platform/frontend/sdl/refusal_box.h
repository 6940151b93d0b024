#pragma once
#include <string>

namespace ravelton::platform {

// A refusal to start shown as the desktop shows a program's error: a small box with the message
// and OK, before any window of the program's own. Returns when the user closes it, or at once
// when no box can be shown.
void ShowRefusalBox(const std::string& title, const std::string& message);

}  // namespace ravelton::platform
