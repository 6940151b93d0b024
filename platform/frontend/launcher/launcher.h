#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/frontend/headless/headless_run.h"
#include "platform/frontend/launcher/options.h"
#include "platform/frontend/window_run.h"

namespace ravelton::platform {

// Shows a refusal to start in a small window of the desktop's, under the title given; returns
// once the user has closed it.
using RefusalWindow = std::function<void(const std::string& title, const std::string& message)>;

// The whole launcher: options, the front-end, one run of the program. Returns the exit code.
// Without a window runner only --headless runs. A run meant for the window that is refused before
// the window opens says why on standard error, and, where that reaches no terminal (started from
// the desktop) and there is a display, in the refusal window too.
int Launch(const std::vector<std::string>& arguments, const ProgramIdentity& identity, const ProgramEntry& program,
           const WindowRunner& window = {}, const RefusalWindow& refusal = {});

}  // namespace ravelton::platform
