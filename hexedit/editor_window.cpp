#include "hexedit/editor_window.h"

#include <string>

#include "app/program.h"
#include "platform/screen/screen_layer.h"
#include "ui/colours.h"
#include "ui/drawing.h"
#include "ui/numbers.h"

namespace ravelton {
namespace {

using namespace window;

struct ButtonShape {
    EditorButton button;
    Rect rect;
    const char* label;
};

// In the order they are drawn; the dump panel and the grooves come between (see below).
constexpr ButtonShape kButtons[] = {
    {EditorButton::CloseBox, {kX1, kY1 - 22, kX1 + 20, kY1 - 2}, "*"},
    {EditorButton::StepUp, {kX2 + 2, kY1 + 24, kX2 + 22, kMiddle}, "Up"},
    {EditorButton::StepDown, {kX2 + 2, kMiddle, kX2 + 22, kY2 - 24}, "Dn"},
    {EditorButton::RowDown, {kX2 + 2, kY2 - 22, kX2 + 22, kY2}, "\x1F"},
    {EditorButton::RowUp, {kX2 + 2, kY1, kX2 + 22, kY1 + 22}, "\x1E"},
    {EditorButton::PageUp, {kX1 + 4, kY2 + 4, kX1 + 80, kY2 + 38}, "PgUp"},
    {EditorButton::PageDown, {kX1 + 84, kY2 + 4, kX1 + 160, kY2 + 38}, "PgDn"},
    {EditorButton::Goto, {kX1 + 164, kY2 + 4, kX1 + 240, kY2 + 38}, "&Goto"},
    {EditorButton::Print, {kX1 + 244, kY2 + 4, kX1 + 320, kY2 + 38}, "&Print"},
    {EditorButton::Write, {kX1 + 324, kY2 + 4, kX1 + 400, kY2 + 38}, "&Write"},
    {EditorButton::Convert, {kX1 + 404, kY2 + 4, kX1 + 480, kY2 + 38}, "&Convert"},
};
constexpr int kFirstBarButton = 5;  // the buttons under the panel come after it

void Button(Program& program, const ButtonShape& b) {
    DrawButton(program.Ui(), b.label, b.rect.x1, b.rect.y1, b.rect.x2, b.rect.y2, false, kLightGrey);
}

}  // namespace

Rect ButtonRect(EditorButton button) {
    for (const ButtonShape& b : kButtons)
        if (b.button == button) return b.rect;
    return {0, 0, -1, -1};
}

void DrawEditorWindow(Program& program, std::string_view title) {
    platform::ScreenLayer& screen = program.Screen();
    // The title bar lies where the menu bar is: it goes on a black strip, not over the bar.
    screen.SetGraphMode(platform::GraphMode::Replace);
    screen.SetColours(kBlack, kBlack);
    screen.FillBox(0, 0, screen.ScreenWidth() - 1, kY1 - 1);
    DrawEtchedFrame(screen, kX1 + 22, kY1 - 22, kX2 + 22, kY1 - 3);
    for (int i = 0; i < kFirstBarButton; ++i) Button(program, kButtons[i]);
    DrawPanel(screen, kX1, kY1, kX2, kY2, kLightGrey);
    DrawEtchedFrame(screen, kX1 + 22, kY1 - 22, (kX1 + kX2) / 2 + 22, kY1 - 3);
    screen.SetGraphMode(platform::GraphMode::Replace);
    screen.SetColours(kYellow, kBlack);
    screen.DrawText((kX1 + kX2) / 4 + 22 - 4 * static_cast<int>(title.size()), kY1 - 4, title);
    for (std::size_t i = kFirstBarButton; i < std::size(kButtons); ++i) Button(program, kButtons[i]);
    DrawEtchedFrame(screen, kX1 + 484, kY2 + 4, kX2 + 22, kY2 + 38);
}

void DrawStatusText(Program& program, std::string_view text) {
    platform::ScreenLayer& screen = program.Screen();
    screen.SetGraphMode(platform::GraphMode::Replace);
    screen.SetColours(kYellow, kBlack);
    screen.DrawText(((kX1 + kX2) / 4) * 3 + 22 - 4 * static_cast<int>(text.size()), kY1 - 4, text);
}

void DrawDumpCell(platform::ScreenLayer& screen, int index, std::uint8_t b) {
    const int row = index / 16, column = index % 16;
    const int y = kY1 + 20 + 12 * row;
    screen.DrawText(kX1 + 80 + 24 * column, y, HexText(b, 2));
    screen.DrawText(kX1 + 472 + 8 * column, y, std::string(1, static_cast<char>(b)));
}

void DrawDump(Program& program) {
    platform::ScreenLayer& screen = program.Screen();
    const EditBuffer& buffer = program.Editor();
    static const std::string kBlankRow(75, ' ');
    screen.SetGraphMode(platform::GraphMode::Replace);
    screen.SetColours(kLightGrey, kLightGrey);
    for (int r = 0; r < EditBuffer::kRows; ++r) screen.DrawText(kX1 + 8, kY1 + 20 + 12 * r, kBlankRow);
    // Rows overlap by four pixels: text goes on in AND mode so no row cuts into the one above.
    screen.SetGraphMode(platform::GraphMode::And);
    for (int r = 0; r < EditBuffer::kRows; ++r) {
        int y = kY1 + 20 + 12 * r;
        screen.SetColours(kRed, kLightGrey);
        screen.DrawText(kX1 + 8, y, HexText(static_cast<std::uint32_t>(buffer.pageOffset + 16 * r), 8));
        screen.SetColours(kBlack, kLightGrey);
        for (int n = 0; n < EditBuffer::kColumns; ++n) {
            const int index = EditBuffer::kColumns * r + n;
            DrawDumpCell(screen, index, buffer.page[static_cast<std::size_t>(index)]);
        }
    }
    screen.SetGraphMode(platform::GraphMode::Replace);
}

}  // namespace ravelton
