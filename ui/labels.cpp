// Centred text and the shadowed labels of the information screens.
#include "app/program.h"
#include "platform/screen/screen_layer.h"
#include "ui/colours.h"
#include "ui/drawing.h"

namespace ravelton {

void DrawCentredText(Program& program, std::string_view text, std::int32_t x, std::int32_t y) {
    program.Screen().DrawText(x - 4 * static_cast<std::int32_t>(text.size()), y, text);
}

void DrawShadowLabel(Program& program, std::int32_t x, std::int32_t y, std::string_view text) {
    platform::ScreenLayer& screen = program.Screen();
    screen.SetGraphMode(platform::GraphMode::Xor);
    screen.SetColours(kDarkGrey, kBlack);
    screen.DrawText(x + 4, y + 4, text);
    screen.SetColours(kWhite, kBlack);
    screen.DrawText(x, y, text);
    screen.SetGraphMode(platform::GraphMode::Replace);
}

}  // namespace ravelton
