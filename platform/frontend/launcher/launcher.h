#pragma once
#include <string>
#include <vector>

#include "platform/frontend/headless/headless_run.h"
#include "platform/frontend/launcher/options.h"
#include "platform/frontend/window_run.h"

namespace ravelton::platform {

// The whole launcher: options, the front-end, one run of the program. Returns the exit code.
// Without a window runner only --headless runs.
int Launch(const std::vector<std::string>& arguments, const ProgramIdentity& identity, const ProgramEntry& program,
           const WindowRunner& window = {});

}  // namespace ravelton::platform
