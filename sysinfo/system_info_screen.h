#pragma once

namespace ravelton {

class Program;

// Info, System: one page of facts about the machine and its resident DOS extensions, until a
// key or a mouse button.
void SystemInfoScreen(Program& program);

}  // namespace ravelton
