#include "disk/drive_kind.h"

#include "app/program.h"
#include "ui/chirp.h"

namespace ravelton {

std::string DriveKindText(Program& program) {
    RegisterBlock& regs = program.Regs();
    regs.setAx(0x4408);
    regs.setBl(static_cast<std::uint8_t>(program.Disk().currentDrive));
    program.CallInterrupt(0x21);
    // Only AX is looked at: a rejected call leaves its error code there, which is not 0.
    return regs.ax() == 0 ? "removeable" : "nonremoveable";
}

int AskForDisk(Program& program) {
    Chirp(program.Pc());
    std::string letter(1, program.Disk().DriveLetter());
    return program.Alert(2, "||Insert a disk in Drive " + letter + "!", 1, "_Cont|_Abort");
}

}  // namespace ravelton
