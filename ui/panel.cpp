// The raised panel that cards and buttons are made of.
#include "platform/screen/screen_layer.h"
#include "ui/colours.h"
#include "ui/drawing.h"

namespace ravelton {

void DrawPanel(platform::ScreenLayer& screen, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int colour) {
    int background = screen.Background();
    screen.SetColours(colour, background);
    screen.FillBox(x1, y1, x2, y2);
    screen.SetColours(kWhite, background);
    screen.DrawLine(x1, y1, x2, y1);
    screen.DrawLine(x1, y1 + 1, x2, y1 + 1);
    screen.DrawLine(x1, y1, x1, y2);
    screen.DrawLine(x1 + 1, y1, x1 + 1, y2);
    screen.SetColours(kDarkGrey, background);
    screen.DrawLine(x1, y2, x2, y2);
    screen.DrawLine(x1, y2 + 1, x2, y2 + 1);
    screen.DrawLine(x2, y1, x2, y2);
    screen.DrawLine(x2 + 1, y1, x2 + 1, y2);
}

}  // namespace ravelton
