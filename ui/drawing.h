#pragma once
#include <cstdint>
#include <string_view>

namespace ravelton::platform {
class Pc;
class ScreenLayer;
}  // namespace ravelton::platform

namespace ravelton {

struct UiContext;

// The program's own drawing on top of the screen layer: pixel coordinates on the 640x480
// screen, a text's y the bottom row of its cells. Each sets the colours and graph mode it
// needs and leaves the graph mode at replace when it changed it; colours stay as last set.

// The text in the current colours, font and style, centred on x for 8-pixel cells.
void DrawCentredText(platform::ScreenLayer& screen, std::string_view text, std::int32_t x, std::int32_t y);
// White text over a dark grey shadow 4 pixels right and down, both XORed onto the screen,
// so the overlap shows light grey on a black background.
void DrawShadowLabel(platform::ScreenLayer& screen, std::int32_t x, std::int32_t y, std::string_view text);

// A groove: a white line with a dark grey line one pixel below it (H) or right of it (V).
void DrawEtchedHLine(platform::ScreenLayer& screen, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void DrawEtchedVLine(platform::ScreenLayer& screen, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void DrawEtchedFrame(platform::ScreenLayer& screen, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// A raised box: filled in the colour, a two-pixel white edge inside on the top and left, and
// a two-pixel dark grey edge on the last row and column and one beyond them.
void DrawPanel(platform::ScreenLayer& screen, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int colour);
// A push button with its label centred; a leading "&" underlines the first letter. With
// driveCheck a label whose first letter is no available drive is drawn greyed.
void DrawButton(const UiContext& ui, std::string_view label, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                bool driveCheck, int colour);
// The press feedback: inverts the box until the mouse buttons are up and a short pause is
// over, then puts it back.
void FlashButton(platform::Pc& pc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// The end of the information screens: a "Press any key or button" status line and a running
// clock until a key (consumed) or a mouse button.
void WaitKeyOrButtonWithClock(platform::Pc& pc);

// An 8x8 circled C in the current foreground colour, its bottom-left pixel at (x, y).
void DrawCircledMark(platform::ScreenLayer& screen, std::int32_t x, std::int32_t y);

}  // namespace ravelton
