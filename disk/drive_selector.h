#pragma once
#include <functional>
#include <string>

namespace ravelton {

class Program;

// What a pick in the drive selector leads to.
enum class SelectorMode { Information = 1, Chooser = 2, Pick = 3 };

// The "Drives" panel of 26 letter buttons at (x, y). Returns the picked letter, or "" when
// the user cancelled; a pick sets CurrentDrive. In chooser mode a pick makes the drive the
// DOS default, sets currentPath to its current directory and calls chooserRefresh to re-read
// and redraw the file chooser.
std::string DriveSelector(Program& program, int x, int y, SelectorMode mode, const std::function<void()>& chooserRefresh = {});

}  // namespace ravelton
