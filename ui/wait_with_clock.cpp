// The status line that ends the information screens, with the clock running while it waits.
#include <string>

#include "platform/pc.h"
#include "platform/screen/screen_layer.h"
#include "ui/chirp.h"
#include "ui/colours.h"
#include "ui/drawing.h"

namespace ravelton {

void WaitKeyOrButtonWithClock(platform::Pc& pc) {
    platform::ScreenLayer& screen = pc.Screen();
    screen.HidePointer();
    DrawShadowLabel(screen, 8, 460, "\x11Press any key or button\x10");
    Chirp(pc);
    screen.SetColours(kRed, kBlack);
    screen.DrawText(460, 32, screen.DateText());
    for (;;) {
        screen.DrawText(560, 32, screen.TimeText());
        if (!screen.ReadKey().empty() || screen.MouseButtons() != 0) break;
    }
    screen.ShowPointer();
}

}  // namespace ravelton
