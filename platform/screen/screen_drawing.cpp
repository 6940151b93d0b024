#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/devices/font.h"
#include "platform/screen/screen_layer.h"
#include "platform/screen/screen_machine.h"
#include "platform/screen/window.h"

namespace ravelton::platform {

ScreenLayer::ScreenLayer(ScreenMachine& machine) : machine_(machine) {
    // Until a program sets its own: grey menus, raised white and dark grey edges, yellow on red alerts.
    uiColours_ = {{{0, 7}, {0, 7}, {1, 4}, {0, 7}, {15, 8}, {1, 15}, {1, 0}, {0, 7}, {14, 4}}};
}

ScreenLayer::~ScreenLayer() = default;

void ScreenLayer::Call(std::uint8_t number, Registers& regs) { machine_.Interrupt(number, regs); }

int ScreenLayer::AdapterClass() {
    Registers regs;
    regs.setAh(0x12);
    regs.setBl(0x10);
    Call(0x10, regs);
    if (regs.bl() != 0x10) return 3;  // EGA or better
    Call(0x11, regs);
    return (regs.ax & 0x30) == 0x30 ? 1 : 2;  // monochrome or colour graphics adapter
}

void ScreenLayer::PutPixel(int x, int y, int colour) {
    if (x < clipX1_ || x > clipX2_ || y < clipY1_ || y > clipY2_) return;
    Vga& vga = machine_.Video();
    std::uint8_t old = vga.Pixel(x, y);
    auto c = static_cast<std::uint8_t>(colour & 15);
    switch (mode_) {
        case GraphMode::Replace: vga.SetPixel(x, y, c); break;
        case GraphMode::Or: vga.SetPixel(x, y, old | c); break;
        case GraphMode::Xor: vga.SetPixel(x, y, old ^ c); break;
        case GraphMode::And: vga.SetPixel(x, y, old & c); break;
    }
}

void ScreenLayer::Plot(int x, int y, int colour) { machine_.Video().SetPixel(x, y, static_cast<std::uint8_t>(colour)); }

void ScreenLayer::DrawPoint(int x, int y) { PutPixel(originX_ + x, originY_ + y, foreground_); }

void ScreenLayer::DrawLine(int x1, int y1, int x2, int y2) {
    x1 += originX_, x2 += originX_, y1 += originY_, y2 += originY_;
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        PutPixel(x1, y1, foreground_);
        if (x1 == x2 && y1 == y2) break;
        int twice = 2 * error;
        if (twice >= dy) error += dy, x1 += sx;
        if (twice <= dx) error += dx, y1 += sy;
    }
}

void ScreenLayer::FillBox(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1 + originX_, clipX1_), x2 = std::min(x2 + originX_, clipX2_);
    y1 = std::max(y1 + originY_, clipY1_), y2 = std::min(y2 + originY_, clipY2_);
    if (x1 > x2 || y1 > y2) return;
    Vga& vga = machine_.Video();
    auto colour = static_cast<std::uint8_t>(foreground_);
    for (int y = y1; y <= y2; ++y) {
        std::uint8_t* row = vga.Row(y);
        for (int x = x1; x <= x2; ++x) {
            switch (mode_) {
                case GraphMode::Replace: row[x] = colour; break;
                case GraphMode::Or: row[x] |= colour; break;
                case GraphMode::Xor: row[x] ^= colour; break;
                case GraphMode::And: row[x] &= colour; break;
            }
        }
    }
    vga.Touch(y1, y2);
}

namespace {

// Each bit of a glyph row as a whole byte, leftmost pixel first in memory.
constexpr std::array<std::uint64_t, 256> kSpread = [] {
    std::array<std::uint64_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits)
        for (int pixel = 0; pixel < 8; ++pixel)
            if (bits & (0x80 >> pixel)) table[static_cast<std::size_t>(bits)] |= std::uint64_t{0xFF} << (8 * pixel);
    return table;
}();

}  // namespace

template <typename Combine>
void ScreenLayer::CellRows(Vga& vga, int x, int top, std::span<const std::uint8_t> rows, Combine combine) {
    const std::uint64_t fg = std::uint64_t{static_cast<std::uint8_t>(foreground_)} * 0x0101010101010101ULL;
    const std::uint64_t bg = std::uint64_t{static_cast<std::uint8_t>(background_)} * 0x0101010101010101ULL;
    const int bold = bold_ ? 1 : 0;
    for (int line = 0; line < fontHeight_; ++line) {
        int bits = rows[static_cast<std::size_t>(line)];
        bits |= (bits >> 1) * bold;
        std::uint64_t mask = kSpread[static_cast<std::size_t>(bits & 0xFF)];
        std::uint8_t* at = vga.Row(top + line) + x;
        std::uint64_t now;
        std::memcpy(&now, at, 8);
        now = combine(now, (mask & fg) | (~mask & bg));
        std::memcpy(at, &now, 8);
    }
}

void ScreenLayer::DrawGlyph(int x, int y, std::uint8_t code) {
    auto rows = GlyphRows(fontHeight_, code);
    int top = y - fontHeight_ + 1;
    Vga& vga = machine_.Video();
    if (x >= clipX1_ && x + 7 <= clipX2_ && top >= clipY1_ && y <= clipY2_) {
        // The whole cell is in the drawing area: eight pixels at a time.
        switch (mode_) {
            case GraphMode::Replace: CellRows(vga, x, top, rows, [](std::uint64_t, std::uint64_t p) { return p; }); break;
            case GraphMode::Or: CellRows(vga, x, top, rows, [](std::uint64_t v, std::uint64_t p) { return v | p; }); break;
            case GraphMode::Xor: CellRows(vga, x, top, rows, [](std::uint64_t v, std::uint64_t p) { return v ^ p; }); break;
            case GraphMode::And: CellRows(vga, x, top, rows, [](std::uint64_t v, std::uint64_t p) { return v & p; }); break;
        }
        vga.Touch(top, y);
        return;
    }
    for (int line = 0; line < fontHeight_; ++line) {
        int bits = rows[static_cast<std::size_t>(line)];
        if (bold_) bits |= bits >> 1;
        for (int bit = 0; bit < 8; ++bit) PutPixel(x + bit, top + line, (bits & (0x80 >> bit)) ? foreground_ : background_);
    }
}

void ScreenLayer::DrawText(int x, int y, std::string_view text) {
    x += originX_;
    y += originY_;
    Vga& vga = machine_.Video();
    int top = y - fontHeight_ + 1;
    for (std::size_t i = 0; i < text.size() && x <= 639;) {
        // A run of blanks in replace mode is only background: filled as one box.
        std::size_t run = 0;
        while (mode_ == GraphMode::Replace && i + run < text.size() && text[i + run] == ' ') ++run;
        int right = x + static_cast<int>(run) * 8 - 1;
        if (run > 1 && x >= clipX1_ && right <= clipX2_ && top >= clipY1_ && y <= clipY2_) {
            for (int row = top; row <= y; ++row) std::memset(vga.Row(row) + x, background_, run * 8);
            vga.Touch(top, y);
            x = right + 1;
            i += run;
            continue;
        }
        DrawGlyph(x, y, static_cast<std::uint8_t>(text[i]));
        x += 8;
        ++i;
    }
}

void ScreenLayer::Text(int x, int y, std::string_view text, int foreground, int background, bool bold) {
    auto saved =
        std::tuple{foreground_, background_, mode_, fontHeight_, bold_, originX_, originY_, clipX1_, clipY1_, clipX2_, clipY2_};
    SetColours(foreground, background);
    mode_ = GraphMode::Replace;
    fontHeight_ = 16;
    bold_ = bold;
    UseWholeScreen();
    DrawText(x, y, text);
    std::tie(foreground_, background_, mode_, fontHeight_, bold_, originX_, originY_, clipX1_, clipY1_, clipX2_, clipY2_) = saved;
}

SavedArea ScreenLayer::Save(int x1, int y1, int x2, int y2) const {
    SavedArea area{std::max(x1, 0), std::max(y1, 0), std::min(x2, 639), std::min(y2, 479), {}};
    for (int y = area.y1; y <= area.y2; ++y)
        for (int x = area.x1; x <= area.x2; ++x) area.pixels.push_back(machine_.Video().Pixel(x, y));
    return area;
}

void ScreenLayer::Restore(const SavedArea& area) {
    std::size_t i = 0;
    for (int y = area.y1; y <= area.y2; ++y)
        for (int x = area.x1; x <= area.x2; ++x) machine_.Video().SetPixel(x, y, area.pixels[i++]);
}

void ScreenLayer::SetDrawingArea(int x1, int y1, int x2, int y2) {
    clipX1_ = std::max(x1, 0), clipY1_ = std::max(y1, 0);
    clipX2_ = std::min(x2, 639), clipY2_ = std::min(y2, 479);
    SetDrawingOrigin(x1, y1);
}

void ScreenLayer::SetUiColour(int entry, int first, int second) {
    if (entry >= 0 && entry < 9) uiColours_[static_cast<std::size_t>(entry)] = {first & 15, second & 15};
}

void ScreenLayer::ClearDesktop() {
    UseWholeScreen();
    Vga& vga = machine_.Video();
    for (int y = kBarHeight; y < Vga::kHeight; ++y) std::memset(vga.Row(y), 0, Vga::kWidth);
    vga.Touch(kBarHeight, Vga::kHeight - 1);
    DrawMenuBar();
}

}  // namespace ravelton::platform
