#include <algorithm>
#include <array>
#include <string_view>

#include "platform/devices/font.h"
#include "platform/screen/alert_view.h"
#include "platform/screen/screen_layer.h"

namespace ravelton::platform {
namespace {

constexpr int kLineHeight = 16;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 12;
constexpr int kIconSize = 32;

// The icon badge at half size: '#' outline, '.' face.
constexpr std::array<std::string_view, 16> kBadge{
    "     ######     ", "   ##......##   ", "  #..........#  ", " #............# ", " #............# ", "#..............#",
    "#..............#", "#..............#", "#..............#", "#..............#", "#..............#", " #............# ",
    " #............# ", "  #..........#  ", "   ##......##   ", "     ######     ",
};
constexpr std::array<char, 4> kIconLetters{' ', 'i', '?', '!'};
constexpr std::array<int, 4> kIconColours{0, 1, 2, 4};

struct Rect {
    int x1, y1, x2, y2;
    bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

class GraphicsAlert final : public AlertView {
public:
    GraphicsAlert(ScreenLayer& layer, const AlertContent& content);
    void DrawButton(int index, bool lit, bool pressed) override;
    int ButtonAt(int x, int y) const override;
    void Remove() override { layer_.Restore(under_); }

private:
    void Frame(const Rect& r, int light, int dark);
    void DrawBox();
    void DrawIcon(int x, int y);
    ScreenLayer& layer_;
    const AlertContent& content_;
    Rect box_{};
    std::vector<Rect> buttons_;
    int textX_ = 0, textY_ = 0;
    SavedArea under_;
};

GraphicsAlert::GraphicsAlert(ScreenLayer& layer, const AlertContent& content) : layer_(layer), content_(content) {
    std::size_t widest = 0;
    for (const auto& line : content.lines) widest = std::max(widest, line.size());
    int iconWidth = content.icon ? kIconSize + 16 : 0;
    std::vector<int> widths;
    int buttonsWidth = -kButtonGap;
    for (const auto& b : content.buttons) {
        widths.push_back(std::max(64, static_cast<int>(b.shown.size()) * 8 + 24));
        buttonsWidth += widths.back() + kButtonGap;
    }
    int width = std::min(620, std::max(iconWidth + static_cast<int>(widest) * 8, buttonsWidth) + 48);
    int textHeight = std::max(static_cast<int>(content.lines.size()) * kLineHeight, content.icon ? kIconSize : 0);
    int height = 24 + textHeight + 20 + kButtonHeight + 20;
    box_ = {320 - width / 2, 240 - height / 2, 320 - width / 2 + width - 1, 240 - height / 2 + height - 1};
    textX_ = box_.x1 + 24 + iconWidth;
    textY_ = box_.y1 + 24;
    int x = 320 - buttonsWidth / 2, y = box_.y2 - 20 - kButtonHeight + 1;
    for (int w : widths) {
        buttons_.push_back({x, y, x + w - 1, y + kButtonHeight - 1});
        x += w + kButtonGap;
    }
    under_ = layer_.Save(box_.x1, box_.y1, box_.x2 + 4, box_.y2 + 4);
    DrawBox();
}

void GraphicsAlert::Frame(const Rect& r, int light, int dark) {
    for (int x = r.x1; x <= r.x2; ++x) layer_.Plot(x, r.y1, light), layer_.Plot(x, r.y2, dark);
    for (int y = r.y1; y <= r.y2; ++y) layer_.Plot(r.x1, y, light), layer_.Plot(r.x2, y, dark);
}

void GraphicsAlert::DrawBox() {
    auto body = layer_.UiColour(8), edges = layer_.UiColour(4);
    for (int y = box_.y1; y <= box_.y2; ++y)
        for (int x = box_.x1; x <= box_.x2; ++x) layer_.Plot(x, y, body.second);
    for (int d = 0; d < 2; ++d) Frame({box_.x1 + d, box_.y1 + d, box_.x2 - d, box_.y2 - d}, edges.first, edges.second);
    Frame({box_.x1 + 6, box_.y1 + 6, box_.x2 - 6, box_.y2 - 6}, edges.second, edges.first);
    for (int d = 1; d <= 4; ++d) {
        for (int x = box_.x1 + 4; x <= box_.x2 + d; ++x) layer_.Plot(x, box_.y2 + d, 0);
        for (int y = box_.y1 + 4; y <= box_.y2 + d; ++y) layer_.Plot(box_.x2 + d, y, 0);
    }
    if (content_.icon) DrawIcon(box_.x1 + 20, textY_);
    for (std::size_t i = 0; i < content_.lines.size(); ++i)
        layer_.Text(textX_, textY_ + static_cast<int>(i + 1) * kLineHeight - 1, content_.lines[i], body.first, body.second);
}

void GraphicsAlert::DrawIcon(int x, int y) {
    for (int row = 0; row < kIconSize; ++row)
        for (int col = 0; col < kIconSize; ++col) {
            char c = kBadge[static_cast<std::size_t>(row / 2)][static_cast<std::size_t>(col / 2)];
            if (c != ' ') layer_.Plot(x + col, y + row, c == '#' ? 0 : 15);
        }
    // The letter at twice the size of its 8x16 glyph.
    auto icon = static_cast<std::size_t>(content_.icon);
    auto rows = GlyphRows(16, static_cast<std::uint8_t>(kIconLetters[icon]));
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 8; ++col)
            if (rows[static_cast<std::size_t>(row)] & (0x80 >> col))
                for (int d = 0; d < 4; ++d) layer_.Plot(x + 8 + col * 2 + d % 2, y + row * 2 - 1 + d / 2, kIconColours[icon]);
}

void GraphicsAlert::DrawButton(int index, bool lit, bool pressed) {
    const Rect& b = buttons_[static_cast<std::size_t>(index)];
    const MarkedText& label = content_.buttons[static_cast<std::size_t>(index)];
    auto body = layer_.UiColour(8), edges = layer_.UiColour(4), face = layer_.UiColour(0);
    for (int y = b.y1 - 2; y <= b.y2 + 2; ++y)
        for (int x = b.x1 - 2; x <= b.x2 + 2; ++x) layer_.Plot(x, y, body.second);
    for (int y = b.y1; y <= b.y2; ++y)
        for (int x = b.x1; x <= b.x2; ++x) layer_.Plot(x, y, face.second);
    int light = pressed ? edges.second : edges.first, dark = pressed ? edges.first : edges.second;
    Frame(b, light, dark);
    Frame({b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1}, pressed ? face.second : light, pressed ? face.second : dark);
    if (lit) Frame({b.x1 - 2, b.y1 - 2, b.x2 + 2, b.y2 + 2}, face.first, face.first);
    int shift = pressed ? 1 : 0;
    int tx = (b.x1 + b.x2 + 1) / 2 - static_cast<int>(label.shown.size()) * 4 + shift;
    int ty = (b.y1 + b.y2) / 2 + 8 + shift;
    layer_.Text(tx, ty, label.shown, face.first, face.second);
    if (label.hotIndex >= 0)
        for (int dx = 0; dx < 8; ++dx) layer_.Plot(tx + label.hotIndex * 8 + dx, ty - 1, face.first);
}

int GraphicsAlert::ButtonAt(int x, int y) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].Contains(x, y)) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::unique_ptr<AlertView> ShowGraphicsAlert(ScreenLayer& layer, const AlertContent& content) {
    return std::make_unique<GraphicsAlert>(layer, content);
}

}  // namespace ravelton::platform
