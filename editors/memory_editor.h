#pragma once

namespace ravelton {

class Program;

// Edit, Memory: the real-mode address space, 0 to the top of the high memory area.
void MemoryEditor(Program& program);

}  // namespace ravelton
