// Centred text and the shadowed labels of the information screens.
#include "platform/screen/screen_layer.h"
#include "ui/colours.h"
#include "ui/drawing.h"

namespace ravelton {

void DrawCentredText(platform::ScreenLayer& screen, std::string_view text, std::int32_t x, std::int32_t y) {
    screen.DrawText(x - 4 * static_cast<std::int32_t>(text.size()), y, text);
}

void DrawShadowLabel(platform::ScreenLayer& screen, std::int32_t x, std::int32_t y, std::string_view text) {
    screen.SetGraphMode(platform::GraphMode::Xor);
    screen.SetColours(kDarkGrey, kBlack);
    screen.DrawText(x + 4, y + 4, text);
    screen.SetColours(kWhite, kBlack);
    screen.DrawText(x, y, text);
    screen.SetGraphMode(platform::GraphMode::Replace);
}

}  // namespace ravelton
