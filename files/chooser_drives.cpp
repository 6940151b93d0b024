#include "files/chooser_drives.h"

#include "disk/drive_selector.h"
#include "files/file_chooser.h"

namespace ravelton {

std::string ChooserDriveSelector(Program& program, FileChooser& chooser) {
    // The drive panel beside the chooser; a picked drive's current directory is listed at once.
    return DriveSelector(program, 260, 32, SelectorMode::Chooser, [&chooser] {
        chooser.ReadDirectory();
        chooser.DrawPathText();
        chooser.DrawRows();
    });
}

}  // namespace ravelton
