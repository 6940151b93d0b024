#pragma once
#include <string>

#include "platform/frontend/window_run.h"

namespace ravelton::platform {

// Runs the program in a window titled with the program's title. Without a display to open it
// on, prints one line saying why and how to run without one, and returns 2.
int RunInWindow(const WindowRun& run, const ProgramEntry& program, const std::string& title);

}  // namespace ravelton::platform
