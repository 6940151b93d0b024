#pragma once

namespace ravelton {

class Program;

// The Cmd Line command: the DOS command interpreter in the text screen until the user types
// EXIT, then the program's screen again.
void RunDosShell(Program& program);

}  // namespace ravelton
