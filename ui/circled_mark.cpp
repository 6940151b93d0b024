// The small circled C after the version on the About screen.
#include "platform/screen/screen_layer.h"
#include "ui/drawing.h"

namespace ravelton {

void DrawCircledMark(platform::ScreenLayer& screen, std::int32_t x, std::int32_t y) {
    // The ring: its sides, top and bottom rows, and the four inner corners that round it.
    screen.DrawLine(x + 1, y - 7, x + 6, y - 7);
    screen.DrawLine(x + 1, y, x + 6, y);
    screen.DrawLine(x, y - 6, x, y - 1);
    screen.DrawLine(x + 7, y - 6, x + 7, y - 1);
    screen.DrawPoint(x + 1, y - 6);
    screen.DrawPoint(x + 6, y - 6);
    screen.DrawPoint(x + 1, y - 1);
    screen.DrawPoint(x + 6, y - 1);
    // The C: a stroke two columns wide with short arms at its top and bottom.
    screen.DrawLine(x + 2, y - 5, x + 2, y - 2);
    screen.DrawLine(x + 3, y - 5, x + 3, y - 2);
    screen.DrawLine(x + 4, y - 5, x + 5, y - 5);
    screen.DrawLine(x + 4, y - 2, x + 5, y - 2);
}

}  // namespace ravelton
