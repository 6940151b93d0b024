// Push buttons and their press feedback.
#include <string>

#include "platform/screen/screen_layer.h"
#include "ui/colours.h"
#include "ui/drawing.h"
#include "ui/pause.h"
#include "ui/ui_context.h"

namespace ravelton {
namespace {
constexpr int kButtonText = 0x07;    // black on light grey
constexpr int kDisabledText = 0x87;  // dark grey on light grey
}  // namespace

void DrawButton(const UiContext& ui, std::string_view label, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                bool driveCheck, int colour) {
    platform::ScreenLayer& screen = ui.Screen();
    screen.SetColours(kBlack, colour);
    DrawPanel(screen, x1, y1, x2, y2, colour);

    const std::string& drives = ui.values.availableDrives;
    bool missingDrive = driveCheck && (label.empty() || drives.find(label[0]) == std::string::npos);
    screen.SetAttribute(missingDrive ? kDisabledText : kButtonText);

    bool underline = !label.empty() && label[0] == '&';
    std::string_view shown = underline ? label.substr(1) : label;
    std::int32_t x = (x1 + x2) / 2 - 4 * static_cast<std::int32_t>(shown.size());
    std::int32_t y = (y1 + y2) / 2 + 8;
    screen.DrawText(x, y, shown);
    if (underline) {
        // ANDing the underscore cell keeps the letter and blackens the line under it.
        screen.SetGraphMode(platform::GraphMode::And);
        screen.DrawText(x, y, "_");
        screen.SetGraphMode(platform::GraphMode::Replace);
    }
    screen.SetAttribute(kButtonText);
}

void FlashButton(platform::Pc& pc, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    platform::ScreenLayer& screen = pc.Screen();
    screen.SetGraphMode(platform::GraphMode::Xor);
    screen.SetColours(kWhite, screen.Background());
    screen.FillBox(x1, y1, x2, y2);
    while (screen.MouseButtons() != 0) {}
    Pause(pc, 3);
    screen.FillBox(x1, y1, x2, y2);
    screen.SetGraphMode(platform::GraphMode::Replace);
}

}  // namespace ravelton
