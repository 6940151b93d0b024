#pragma once
#include <string>
#include <vector>

#include "platform/frontend/headless/headless_run.h"

namespace ravelton::platform {

// The whole launcher: options, the front-end, one run of the program. Returns the exit code.
int Launch(const std::vector<std::string>& arguments, const ProgramEntry& program);

}  // namespace ravelton::platform
