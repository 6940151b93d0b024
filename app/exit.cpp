#include "app/program.h"
#include "platform/screen/screen_layer.h"
#include "ui/dos_calls.h"

namespace ravelton {

void Program::RestorePalette() {
    for (int i = 0; i < 16; ++i) {
        auto index = static_cast<std::size_t>(i);
        regs_.setAx(0x1010);
        regs_.setBx(static_cast<std::uint32_t>(i));
        regs_.setDh(values_.savedPalette.red[index]);
        regs_.setCh(values_.savedPalette.green[index]);
        regs_.setCl(values_.savedPalette.blue[index]);
        CallInterrupt(0x10);
    }
}

void Program::Exit() {
    Screen().SetPointerShape(0);
    RestorePalette();
    SetVideoMode(3);
    dos::SelectDrive(pc_, values_.startDrive - 65);
}

}  // namespace ravelton
