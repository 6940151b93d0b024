#pragma once

namespace ravelton {

class Program;

// The card with the program's name, version and author and the free memory measured at
// start-up; waits for a key or a mouse button and clears the desktop.
void AboutScreen(Program& program);

}  // namespace ravelton
