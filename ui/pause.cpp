#include "ui/pause.h"

#include "platform/pc.h"
#include "platform/screen/screen_layer.h"
#include "ui/bios_ticks.h"

namespace ravelton {

void Pause(platform::Pc& pc, int n) {
    std::uint16_t last = TickWord(pc);
    for (int changes = 0; changes < n + 1;) {
        pc.Screen().IdleCall();
        std::uint16_t now = TickWord(pc);
        if (now != last) {
            ++changes;
            last = now;
        }
    }
}

}  // namespace ravelton
