#include "app/program.h"

#include "platform/pc.h"
#include "platform/screen/screen_layer.h"
#include "ui/alert.h"

namespace ravelton {

Program::Program(platform::Pc& pc) : pc_(pc) {}

platform::ScreenLayer& Program::Screen() { return pc_.Screen(); }

void Program::Run() {
    if (StartUp()) {
        MainLoop();
        Exit();
    }
    EndProgram();
}

int Program::Alert(int icon, std::string_view message, int defaultButton, std::string_view buttons) {
    return ravelton::Alert(Screen(), values_, icon, message, defaultButton, buttons);
}

void Program::Beep() { Screen().Beep(); }

void Program::SetVideoMode(int mode) {
    platform::Registers regs;
    regs.setAh(0x00);
    regs.setAl(static_cast<std::uint8_t>(mode));
    Service(0x10, regs);
}

void Program::EndProgram() {
    platform::Registers regs;
    regs.ax = 0x4C00;
    Service(0x21, regs);
}

}  // namespace ravelton
