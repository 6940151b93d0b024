#pragma once
#include <string>

namespace ravelton {

class Program;
class FileChooser;

// The drive panel in the chooser's form: a picked drive becomes the DOS default drive, the
// chooser lists its current directory and the panel closes. Returns the letter, or "" when
// cancelled. The chooser reaches the drive panel only through this function.
std::string ChooserDriveSelector(Program& program, FileChooser& chooser);

}  // namespace ravelton
