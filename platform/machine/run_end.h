#pragma once
#include <stdexcept>

namespace ravelton::platform {

// Thrown through the program when DOS ends it (INT 21h AH=4Ch); the runner catches it.
struct ProgramTerminated {
    int exitCode = 0;
};

// Thrown through the program when the headless script has no more input to give.
struct ScriptExhausted {};

}  // namespace ravelton::platform
