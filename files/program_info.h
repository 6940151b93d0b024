#pragma once
#include <string>

namespace ravelton {

class Program;
struct ChooserEntry;

// Info, Program: the chooser in info mode; a pick shows the entry's panel.
void ProgramInfo(Program& program);

// What the listing knows of one entry: path, size, date, time and the six attribute bits.
// Waits for a key or a button.
void ProgramInfoPanel(Program& program, const ChooserEntry& entry, const std::string& name);

}  // namespace ravelton
