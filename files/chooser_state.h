#pragma once
#include <string>

namespace ravelton {

// What the file chooser keeps between uses: the directory it lists, the row it highlights and
// the name it picked. Start-up sets the first two; the drive selector also sets them when a
// drive is picked.
struct ChooserState {
    std::string currentPath;  // drive letter, ":", the directory, always ending in "\"
    int selectedRow = 0;
    std::string chosenName;  // inside currentPath; "" when the last use picked nothing
};

}  // namespace ravelton
