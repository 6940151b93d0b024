#include "ui/pause.h"

#include "app/program.h"
#include "platform/screen/screen_layer.h"
#include "ui/bios_ticks.h"

namespace ravelton {

void Pause(Program& program, int n) {
    std::uint16_t last = TickWord(program.Pc());
    for (int changes = 0; changes < n + 1;) {
        program.Screen().IdleCall();
        std::uint16_t now = TickWord(program.Pc());
        if (now != last) {
            ++changes;
            last = now;
        }
    }
}

}  // namespace ravelton
