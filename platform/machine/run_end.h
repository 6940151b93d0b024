#pragma once

namespace ravelton::platform {

// The only exceptions: each ends a run, thrown through the program and caught by its runner.
// What merely fails gives an Expected (result/expected.h).

// Thrown when DOS ends the program (INT 21h AH=4Ch), or the front-end ends the run (a window
// that cannot be opened).
struct ProgramTerminated {
    int exitCode = 0;
};

// Thrown through the program when the headless script has no more input to give.
struct ScriptExhausted {};

}  // namespace ravelton::platform
