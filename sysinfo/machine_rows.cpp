// The rows of the System information screen that ask the machine themselves.
#include "sysinfo/machine_rows.h"

#include "app/program.h"
#include "platform/screen/screen_layer.h"
#include "sysinfo/probes.h"
#include "sysinfo/system_texts.h"

namespace ravelton {

std::string BootDriveText(Program& program) {
    RegisterBlock& regs = program.Regs();
    // DOS before 4.0 has no such call and leaves DL: starting from 0, no letter is made up.
    regs.setDl(0);
    regs.setAx(0x3305);
    program.CallInterrupt(0x21);
    if (regs.dl() == 0) return "n/a";
    return std::string(1, static_cast<char>(regs.dl() + 64));
}

std::string MouseRowText(Program& program) {
    RegisterBlock& regs = program.Regs();
    regs.setAx(0x0000);
    program.CallInterrupt(0x33);
    program.Values().mouseButtons = static_cast<int>(regs.BX);
    if (regs.ax() == 0) return "n/a";
    // A reset hides the pointer, as a real driver's does; the screen was entered with it shown.
    program.Screen().ShowPointer();
    ProbeMouseType(program);
    return MouseText(program.Probes(), program.Values().mouseButtons);
}

}  // namespace ravelton
