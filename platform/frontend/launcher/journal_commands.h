#pragma once
#include "platform/frontend/launcher/options.h"

namespace ravelton::platform {

// --history and --undo: the journal read or undone without starting the machine. Returns the
// exit code: 0 done, 2 refused (with one line on standard error).
int RunJournalCommand(const LaunchOptions& options);

}  // namespace ravelton::platform
