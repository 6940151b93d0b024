#pragma once

namespace ravelton {

class Program;

// A file named after the program's name on its command line is opened in the file editor, as
// if File had been picked and that file chosen in the start directory. Nothing without one.
void OpenStartFile(Program& program);

}  // namespace ravelton
