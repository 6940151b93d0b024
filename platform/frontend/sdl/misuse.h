#pragma once

namespace ravelton::platform {

// A call the window's code never makes when used as it must be (off the main thread, twice):
// not a failure to report but a fault, so the process stops here with what was misused.
[[noreturn]] void Misuse(const char* what);

}  // namespace ravelton::platform
