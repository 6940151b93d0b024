// Etched lines and frames: a white line beside a dark grey one reads as a groove.
#include "platform/screen/screen_layer.h"
#include "ui/colours.h"
#include "ui/drawing.h"

namespace ravelton {
namespace {

void EtchedLine(platform::ScreenLayer& screen, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int dx,
                int dy) {
    screen.SetColours(kWhite, screen.Background());
    screen.DrawLine(x1, y1, x2, y2);
    screen.SetColours(kDarkGrey, screen.Background());
    screen.DrawLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
}

}  // namespace

void DrawEtchedHLine(platform::ScreenLayer& screen, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    EtchedLine(screen, x1, y1, x2, y2, 0, 1);
}

void DrawEtchedVLine(platform::ScreenLayer& screen, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    EtchedLine(screen, x1, y1, x2, y2, 1, 0);
}

void DrawEtchedFrame(platform::ScreenLayer& screen, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    DrawEtchedHLine(screen, x1, y1, x2, y1);
    DrawEtchedVLine(screen, x2, y1, x2, y2);
    DrawEtchedHLine(screen, x2, y2, x1, y2);
    DrawEtchedVLine(screen, x1, y2, x1, y1);
}

}  // namespace ravelton
