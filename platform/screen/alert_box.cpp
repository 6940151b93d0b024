#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "platform/machine/machine.h"
#include "platform/screen/font.h"
#include "platform/screen/item_text.h"
#include "platform/screen/screen_layer.h"

namespace ravelton::platform {
namespace {

constexpr int kMaxLines = 16;
constexpr std::size_t kMaxCharacters = 240;
constexpr int kLineHeight = 16;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 12;
constexpr int kIconSize = 32;
constexpr std::uint8_t kScanEsc = 0x01, kScanEnter = 0x1C, kScanLeft = 0x4B, kScanRight = 0x4D, kScanTab = 0x0F,
                       kScanPadEnter = 0xE0;

// The icons: a round badge with a letter, 32x32. '#' is the badge's outline, '.' its face.
constexpr std::array<std::string_view, 16> kBadge{
    "     ######     ", "   ##......##   ", "  #..........#  ", " #............# ", " #............# ",
    "#..............#", "#..............#", "#..............#", "#..............#", "#..............#",
    "#..............#", " #............# ", " #............# ", "  #..........#  ", "   ##......##   ",
    "     ######     ",
};

struct Button {
    MarkedText label;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct AlertLayout {
    std::vector<std::string> lines;
    std::vector<Button> buttons;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int textX = 0, textY = 0;
};

AlertLayout Layout(int icon, std::string_view text, std::string_view buttonText) {
    AlertLayout layout;
    std::string_view limited = text.substr(0, std::min(text.size(), kMaxCharacters));
    for (const std::string& piece : SplitBars(limited)) {
        if (static_cast<int>(layout.lines.size()) == kMaxLines) break;
        layout.lines.push_back(Unescape(piece));
    }
    for (const std::string& piece : SplitBars(buttonText)) layout.buttons.push_back({ParseMarkedText(piece)});

    std::size_t widest = 0;
    for (const auto& line : layout.lines) widest = std::max(widest, line.size());
    int iconWidth = icon >= 1 && icon <= 3 ? kIconSize + 16 : 0;
    int textWidth = static_cast<int>(widest) * 8;
    int buttonsWidth = 0;
    for (auto& b : layout.buttons) {
        int width = std::max(64, static_cast<int>(b.label.shown.size()) * 8 + 24);
        b.x2 = width;  // width for now
        buttonsWidth += width + kButtonGap;
    }
    buttonsWidth -= kButtonGap;
    int width = std::min(620, std::max(iconWidth + textWidth, buttonsWidth) + 48);
    int textHeight = std::max(static_cast<int>(layout.lines.size()) * kLineHeight, iconWidth ? kIconSize : 0);
    int height = 24 + textHeight + 20 + kButtonHeight + 20;
    layout.x1 = 320 - width / 2;
    layout.x2 = layout.x1 + width - 1;
    layout.y1 = 240 - height / 2;
    layout.y2 = layout.y1 + height - 1;
    layout.textX = layout.x1 + 24 + iconWidth;
    layout.textY = layout.y1 + 24;
    int x = 320 - buttonsWidth / 2;
    int y = layout.y2 - 20 - kButtonHeight + 1;
    for (auto& b : layout.buttons) {
        int w = b.x2;
        b.x1 = x;
        b.x2 = x + w - 1;
        b.y1 = y;
        b.y2 = y + kButtonHeight - 1;
        x += w + kButtonGap;
    }
    return layout;
}

}  // namespace

int ScreenLayer::AlertBox(int icon, std::string_view text, int defaultButton, std::string_view buttonText) {
    AlertLayout layout = Layout(icon, text, buttonText);
    const int count = static_cast<int>(layout.buttons.size());
    auto body = UiColour(8), edges = UiColour(4), face = UiColour(0);
    SavedArea under = Save(layout.x1, layout.y1, layout.x2 + 4, layout.y2 + 4);
    int lit = std::clamp(defaultButton, 1, std::max(count, 1)) - 1;
    int pressed = -1;

    auto frame = [&](int x1, int y1, int x2, int y2, int light, int dark) {
        for (int x = x1; x <= x2; ++x) Plot(x, y1, light), Plot(x, y2, dark);
        for (int y = y1; y <= y2; ++y) Plot(x1, y, light), Plot(x2, y, dark);
    };
    auto drawButton = [&](int i) {
        const Button& b = layout.buttons[static_cast<std::size_t>(i)];
        bool down = i == pressed;
        for (int y = b.y1 - 2; y <= b.y2 + 2; ++y)
            for (int x = b.x1 - 2; x <= b.x2 + 2; ++x) Plot(x, y, body.second);
        for (int y = b.y1; y <= b.y2; ++y)
            for (int x = b.x1; x <= b.x2; ++x) Plot(x, y, face.second);
        frame(b.x1, b.y1, b.x2, b.y2, down ? edges.second : edges.first, down ? edges.first : edges.second);
        frame(b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1, down ? face.second : edges.first, down ? face.second : edges.second);
        if (i == lit) frame(b.x1 - 2, b.y1 - 2, b.x2 + 2, b.y2 + 2, face.first, face.first);
        int shift = down ? 1 : 0;
        int tx = (b.x1 + b.x2 + 1) / 2 - static_cast<int>(b.label.shown.size()) * 4 + shift;
        int ty = (b.y1 + b.y2) / 2 + 8 + shift;
        Text(tx, ty, b.label.shown, face.first, face.second);
        if (b.label.hotIndex >= 0)
            for (int dx = 0; dx < 8; ++dx) Plot(tx + b.label.hotIndex * 8 + dx, ty - 1, face.first);
    };

    // The box: a raised panel with a shadow, the icon, the lines, the buttons.
    for (int y = layout.y1; y <= layout.y2; ++y)
        for (int x = layout.x1; x <= layout.x2; ++x) Plot(x, y, body.second);
    for (int d = 0; d < 2; ++d) frame(layout.x1 + d, layout.y1 + d, layout.x2 - d, layout.y2 - d, edges.first, edges.second);
    frame(layout.x1 + 6, layout.y1 + 6, layout.x2 - 6, layout.y2 - 6, edges.second, edges.first);
    for (int d = 1; d <= 4; ++d) {
        for (int x = layout.x1 + 4; x <= layout.x2 + d; ++x) Plot(x, layout.y2 + d, 0);
        for (int y = layout.y1 + 4; y <= layout.y2 + d; ++y) Plot(layout.x2 + d, y, 0);
    }
    if (icon >= 1 && icon <= 3) {
        static constexpr std::array<char, 4> kLetters{' ', 'i', '?', '!'};
        static constexpr std::array<int, 4> kLetterColours{0, 1, 2, 4};
        int ix = layout.x1 + 20, iy = layout.textY;
        for (int row = 0; row < kIconSize; ++row)
            for (int col = 0; col < kIconSize; ++col) {
                char c = kBadge[static_cast<std::size_t>(row / 2)][static_cast<std::size_t>(col / 2)];
                if (c != ' ') Plot(ix + col, iy + row, c == '#' ? 0 : 15);
            }
        // The letter, drawn twice as large from the 8x16 glyph.
        auto rows = GlyphRows(16, static_cast<std::uint8_t>(kLetters[static_cast<std::size_t>(icon)]));
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 8; ++col)
                if (rows[static_cast<std::size_t>(row)] & (0x80 >> col))
                    for (int d = 0; d < 4; ++d)
                        Plot(ix + 8 + col * 2 + d % 2, iy + row * 2 - 1 + d / 2,
                             kLetterColours[static_cast<std::size_t>(icon)]);
    }
    for (std::size_t i = 0; i < layout.lines.size(); ++i)
        Text(layout.textX, layout.textY + static_cast<int>(i + 1) * kLineHeight - 1, layout.lines[i], body.first, body.second);
    for (int i = 0; i < count; ++i) drawButton(i);

    DiscardKeys();
    int answer = -1;
    while (answer < 0) {
        Registers regs;
        regs.setAh(0x01);
        Call(0x16, regs);
        if (!regs.zero()) {
            regs.setAh(0x00);
            Call(0x16, regs);
            std::uint8_t scan = regs.ah();
            char ascii = static_cast<char>(regs.al());
            int before = lit;
            if (scan == kScanEsc) {
                answer = 0;
            } else if (scan == kScanEnter || scan == kScanPadEnter) {
                answer = count > 0 ? lit + 1 : 0;
            } else if (count > 0 && (scan == kScanRight || (scan == kScanTab && ascii == 9))) {
                lit = (lit + 1) % count;
            } else if (count > 0 && (scan == kScanLeft || scan == kScanTab)) {
                lit = (lit + count - 1) % count;
            } else if (ascii != 0) {
                char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(ascii)));
                for (int i = 0; i < count; ++i)
                    if (layout.buttons[static_cast<std::size_t>(i)].label.hotLetter == upper) answer = i + 1;
            }
            if (lit != before) {
                drawButton(before);
                drawButton(lit);
            }
            continue;
        }
        int buttons = MouseButtons();
        int x = MouseX(), y = MouseY();
        int over = -1;
        for (int i = 0; i < count; ++i) {
            const Button& b = layout.buttons[static_cast<std::size_t>(i)];
            if (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) over = i;
        }
        if (buttons & 1) {
            if (pressed < 0 && over >= 0) {
                pressed = over;
                drawButton(pressed);
            }
        } else if (pressed >= 0) {
            int was = pressed;
            pressed = -1;
            drawButton(was);
            if (over == was) answer = was + 1;
        }
    }
    Restore(under);

    char head[32];
    std::snprintf(head, sizeof head, "alert %d %d ", icon, defaultButton);
    machine_.Log().Line(std::string(head) + Trace::Quote(text) + " " + Trace::Quote(buttonText) + " -> " +
                        std::to_string(answer));
    return answer;
}

}  // namespace ravelton::platform
