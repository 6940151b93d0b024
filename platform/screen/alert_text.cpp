#include <algorithm>

#include "platform/screen/alert_view.h"
#include "platform/screen/screen_layer.h"
#include "platform/screen/screen_machine.h"

namespace ravelton::platform {
namespace {

// Box-drawing characters of code page 437: the double frame.
constexpr std::uint8_t kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kBottomRight = 188, kHorizontal = 205, kVertical = 186;
constexpr std::uint8_t kLitAttribute = 0x1F;  // white on blue

// The alert drawn in character cells, for the text screen (before graphics start and after).
class TextAlert final : public AlertView {
public:
    TextAlert(ScreenLayer& layer, const AlertContent& content);
    void DrawButton(int index, bool lit, bool pressed) override;
    int ButtonAt(int x, int y) const override;
    void Remove() override;

private:
    void Put(int column, int row, std::uint8_t ch, std::uint8_t attribute);
    Memory& memory_;
    const AlertContent& content_;
    std::uint8_t boxAttribute_, buttonAttribute_;
    std::vector<std::uint8_t> under_;
    struct Cell {
        int column, row, width;
    };
    std::vector<Cell> buttons_;
};

TextAlert::TextAlert(ScreenLayer& layer, const AlertContent& content) : memory_(layer.TheMachine().Mem()), content_(content) {
    auto body = layer.UiColour(8), face = layer.UiColour(0);
    boxAttribute_ = static_cast<std::uint8_t>(((body.second & 7) << 4) | body.first);
    buttonAttribute_ = static_cast<std::uint8_t>(((face.second & 7) << 4) | face.first);
    for (std::uint32_t i = 0; i < 80 * 25 * 2; ++i) under_.push_back(memory_.Read8(Vga::kTextBuffer + i));

    std::size_t widest = 0;
    for (const auto& line : content.lines) widest = std::max(widest, std::min<std::size_t>(line.size(), 72));
    int buttonsWidth = -2;
    for (const auto& b : content.buttons) buttonsWidth += static_cast<int>(b.shown.size()) + 4 + 2;
    int width = std::min(78, std::max(static_cast<int>(widest), buttonsWidth) + 4);
    int lines = std::min(static_cast<int>(content.lines.size()), 18);
    int height = lines + 5;
    int left = (80 - width) / 2, top = (25 - height) / 2;
    int right = left + width - 1, bottom = top + height - 1;
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
            std::uint8_t ch = ' ';
            if (row == top || row == bottom) ch = kHorizontal;
            if (column == left || column == right) ch = kVertical;
            if (row == top && column == left) ch = kTopLeft;
            if (row == top && column == right) ch = kTopRight;
            if (row == bottom && column == left) ch = kBottomLeft;
            if (row == bottom && column == right) ch = kBottomRight;
            Put(column, row, ch, boxAttribute_);
        }
    for (int i = 0; i < lines; ++i) {
        const std::string& line = content.lines[static_cast<std::size_t>(i)];
        for (int c = 0; c < static_cast<int>(std::min<std::size_t>(line.size(), 72)); ++c)
            Put(left + 2 + c, top + 1 + i, static_cast<std::uint8_t>(line[static_cast<std::size_t>(c)]), boxAttribute_);
    }
    int column = 40 - buttonsWidth / 2;
    for (const auto& b : content.buttons) {
        int w = static_cast<int>(b.shown.size()) + 4;
        buttons_.push_back({column, bottom - 2, w});
        column += w + 2;
    }
}

void TextAlert::Put(int column, int row, std::uint8_t ch, std::uint8_t attribute) {
    if (column < 0 || column >= 80 || row < 0 || row >= 25) return;
    std::uint32_t at = Vga::kTextBuffer + static_cast<std::uint32_t>((row * 80 + column) * 2);
    memory_.Write8(at, ch);
    memory_.Write8(at + 1, attribute);
}

void TextAlert::DrawButton(int index, bool lit, bool pressed) {
    const Cell& cell = buttons_[static_cast<std::size_t>(index)];
    const MarkedText& label = content_.buttons[static_cast<std::size_t>(index)];
    std::uint8_t attribute = (lit || pressed) ? kLitAttribute : buttonAttribute_;
    std::string shown = (lit ? "\x10 " : "  ") + label.shown + (lit ? " \x11" : "  ");
    for (int i = 0; i < cell.width; ++i) {
        bool hot = i - 2 == label.hotIndex;
        std::uint8_t a = hot ? static_cast<std::uint8_t>((attribute & 0xF0) | 0x0E) : attribute;
        Put(cell.column + i, cell.row, static_cast<std::uint8_t>(shown[static_cast<std::size_t>(i)]), a);
    }
}

int TextAlert::ButtonAt(int x, int y) const {
    int column = x / 8, row = y * 25 / 480;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (row == buttons_[i].row && column >= buttons_[i].column && column < buttons_[i].column + buttons_[i].width)
            return static_cast<int>(i);
    return -1;
}

void TextAlert::Remove() {
    for (std::uint32_t i = 0; i < under_.size(); ++i) memory_.Write8(Vga::kTextBuffer + i, under_[i]);
}

}  // namespace

std::unique_ptr<AlertView> ShowTextAlert(ScreenLayer& layer, const AlertContent& content) {
    return std::make_unique<TextAlert>(layer, content);
}

}  // namespace ravelton::platform
