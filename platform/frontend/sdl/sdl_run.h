#pragma once
#include <string>

#include "platform/frontend/sdl/start_scope.h"
#include "platform/frontend/window_run.h"

namespace ravelton::platform {

// Runs the program in a window titled with the program's title, on this thread, the main one;
// the machine is built on a worker from `thread` while SDL's video starts, or first, on this
// thread, when there is none. Without a display to open the window on, prints one line saying
// why and how to run without one, and returns 2.
int RunInWindow(const WindowRun& run, const ProgramEntry& program, const std::string& title, ThreadStart thread = NewThread);

}  // namespace ravelton::platform
