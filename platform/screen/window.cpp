#include "platform/screen/window.h"

#include <algorithm>

namespace ravelton::platform {
namespace {

constexpr int kEdge = 2;  // the raised frame
constexpr int kTitleHeight = 18;
constexpr int kBarWidth = 16;  // scroll bars, arrows and the corner are this square
constexpr int kCloseBoxSize = 14;
constexpr int kMinSlider = 8;
constexpr int kBlack = 0, kWhite = 15;

// Arrow heads, one row per line from the point: up, down, left, right.
enum Direction { kUp, kDown, kLeft, kRight };

}  // namespace

WindowLayout WindowLayout::For(int x, int y, int width, int height) {
    WindowLayout l;
    l.outer = {x, y, x + width - 1, y + height - 1};
    Box inner{l.outer.x1 + kEdge, l.outer.y1 + kEdge, l.outer.x2 - kEdge, l.outer.y2 - kEdge};
    l.title = {inner.x1, inner.y1, inner.x2, inner.y1 + kTitleHeight - 1};
    l.closeBox = {l.title.x2 - 1 - kCloseBoxSize, l.title.y1 + 2, l.title.x2 - 2, l.title.y1 + 1 + kCloseBoxSize};
    int top = l.title.y2 + 2;  // one dark line below the title bar
    int barX = inner.x2 - kBarWidth + 1, barY = inner.y2 - kBarWidth + 1;
    // A line between the work area and each bar.
    l.work = {inner.x1, top, barX - 2, barY - 2};
    l.corner = {barX, barY, inner.x2, inner.y2};
    l.vertical.whole = {barX, top, inner.x2, barY - 2};
    l.vertical.lessArrow = {barX, top, inner.x2, top + kBarWidth - 1};
    l.vertical.moreArrow = {barX, barY - 1 - kBarWidth, inner.x2, barY - 2};
    l.vertical.track = {barX, top + kBarWidth, inner.x2, barY - 2 - kBarWidth};
    l.horizontal.whole = {inner.x1, barY, barX - 2, inner.y2};
    l.horizontal.lessArrow = {inner.x1, barY, inner.x1 + kBarWidth - 1, inner.y2};
    l.horizontal.moreArrow = {barX - 1 - kBarWidth, barY, barX - 2, inner.y2};
    l.horizontal.track = {inner.x1 + kBarWidth, barY, barX - 2 - kBarWidth, inner.y2};
    return l;
}

ScreenWindow::ScreenWindow(ScreenLayer& layer, int x, int y, int width, int height)
    : layer_(layer), layout_(WindowLayout::For(x, y, std::max(width, 96), std::max(height, 96))) {
    DrawFrame();
}

void ScreenWindow::Fill(const Box& box, int colour) {
    for (int y = box.y1; y <= box.y2; ++y)
        for (int x = box.x1; x <= box.x2; ++x) layer_.Plot(x, y, colour);
}

// A raised grey button face: white above and left, black below and right, a dark grey inner shade.
void ScreenWindow::Raised(const Box& b) {
    auto face = layer_.UiColour(0), edges = layer_.UiColour(4);
    Fill(b, face.second);
    for (int x = b.x1; x <= b.x2; ++x) layer_.Plot(x, b.y1, edges.first), layer_.Plot(x, b.y2, kBlack);
    for (int y = b.y1; y <= b.y2; ++y) layer_.Plot(b.x1, y, edges.first), layer_.Plot(b.x2, y, kBlack);
    for (int x = b.x1 + 1; x < b.x2; ++x) layer_.Plot(x, b.y2 - 1, edges.second);
    for (int y = b.y1 + 1; y < b.y2; ++y) layer_.Plot(b.x2 - 1, y, edges.second);
}

void ScreenWindow::Arrow(const Box& b, int direction) {
    Raised(b);
    int cx = (b.x1 + b.x2) / 2, cy = (b.y1 + b.y2) / 2;
    for (int row = 0; row < 4; ++row)
        for (int d = -row; d <= row; ++d) {
            switch (direction) {
                case kUp: layer_.Plot(cx + d, cy - 2 + row, kBlack); break;
                case kDown: layer_.Plot(cx + d, cy + 1 - row, kBlack); break;
                case kLeft: layer_.Plot(cx - 2 + row, cy + d, kBlack); break;
                case kRight: layer_.Plot(cx + 1 - row, cy + d, kBlack); break;
            }
        }
}

void ScreenWindow::DrawFrame() {
    auto face = layer_.UiColour(0), edges = layer_.UiColour(4);
    const Box& o = layout_.outer;
    Fill(o, kBlack);
    for (int d = 0; d < kEdge; ++d) {
        for (int x = o.x1 + d; x <= o.x2 - d; ++x)
            layer_.Plot(x, o.y1 + d, d ? face.second : edges.first), layer_.Plot(x, o.y2 - d, d ? edges.second : kBlack);
        for (int y = o.y1 + d; y <= o.y2 - d; ++y)
            layer_.Plot(o.x1 + d, y, d ? face.second : edges.first), layer_.Plot(o.x2 - d, y, d ? edges.second : kBlack);
    }
    DrawTitle();
    Fill(layout_.work, layer_.Background());
    DrawBar(ScrollBar::Vertical);
    DrawBar(ScrollBar::Horizontal);
    Raised(layout_.corner);
}

void ScreenWindow::DrawTitle() {
    auto title = layer_.UiColour(5);
    Fill(layout_.title, title.first);
    // The close box: a raised button with a cross.
    const Box& c = layout_.closeBox;
    Raised(c);
    for (int i = 3; i <= c.Width() - 5; ++i)
        for (int t = 0; t < 2; ++t) {
            layer_.Plot(c.x1 + i + t, c.y1 + i, kBlack);
            layer_.Plot(c.x2 - 1 - i - t, c.y1 + i, kBlack);
        }
    // Centred on the bar, as long as it stays clear of the close box.
    int room = (c.x1 - 8 - layout_.title.x1) / 8;
    std::string shown = title_.substr(0, static_cast<std::size_t>(std::max(room, 0)));
    int width = static_cast<int>(shown.size()) * 8;
    int x = std::min((layout_.title.x1 + layout_.title.x2 + 1 - width) / 2, c.x1 - 4 - width);
    layer_.Text(x, layout_.title.y2 - 1, shown, title.second, title.first, true);
}

void ScreenWindow::SetTitle(std::string_view title) {
    title_ = title;
    DrawTitle();
}

Box ScreenWindow::SliderBox(ScrollBar bar, int position) const {
    const Box& t = BarOf(bar).track;
    bool vertical = bar == ScrollBar::Vertical;
    int length = vertical ? t.Height() : t.Width();
    const Slider& s = bar == ScrollBar::Vertical ? vertical_ : horizontal_;
    int size = std::clamp(length * s.size / 1000, std::min(kMinSlider, length), length);
    int start = (vertical ? t.y1 : t.x1) + (length - size) * std::clamp(position, 0, 1000) / 1000;
    return vertical ? Box{t.x1, start, t.x2, start + size - 1} : Box{start, t.y1, start + size - 1, t.y2};
}

int ScreenWindow::PositionFor(ScrollBar bar, int sliderStart) const {
    const Box& t = BarOf(bar).track;
    Box slider = SliderBox(bar, 0);
    bool vertical = bar == ScrollBar::Vertical;
    int free = vertical ? t.Height() - slider.Height() : t.Width() - slider.Width();
    if (free <= 0) return 0;
    return std::clamp((sliderStart - (vertical ? t.y1 : t.x1)) * 1000 / free, 0, 1000);
}

void ScreenWindow::DrawBar(ScrollBar bar) { DrawBarWith(bar, SliderBox(bar, SliderOf(bar).position)); }

void ScreenWindow::DrawBarWith(ScrollBar bar, const Box& slider) {
    const WindowLayout::Bar& b = BarOf(bar);
    bool vertical = bar == ScrollBar::Vertical;
    // The dark line that parts the bar from the work area.
    if (vertical)
        for (int y = b.whole.y1; y <= layout_.corner.y2; ++y) layer_.Plot(b.whole.x1 - 1, y, kBlack);
    else
        for (int x = b.whole.x1; x <= layout_.corner.x2; ++x) layer_.Plot(x, b.whole.y1 - 1, kBlack);
    // The page areas: a fine grey and white weave.
    auto face = layer_.UiColour(0);
    for (int y = b.track.y1; y <= b.track.y2; ++y)
        for (int x = b.track.x1; x <= b.track.x2; ++x) layer_.Plot(x, y, (x + y) % 2 ? kWhite : face.second);
    Arrow(b.lessArrow, vertical ? kUp : kLeft);
    Arrow(b.moreArrow, vertical ? kDown : kRight);
    Raised(slider);
}

void ScreenWindow::SetSliderSize(ScrollBar bar, int thousandths) {
    SliderOf(bar).size = std::clamp(thousandths, 0, 1000);
    DrawBar(bar);
}

void ScreenWindow::SetSliderPosition(ScrollBar bar, int thousandths) {
    SliderOf(bar).position = std::clamp(thousandths, 0, 1000);
    DrawBar(bar);
}

UiEvent ScreenWindow::Drag(ScrollBar bar, int grabX, int grabY) {
    bool vertical = bar == ScrollBar::Vertical;
    Box slider = SliderBox(bar, SliderOf(bar).position);
    const Box& t = BarOf(bar).track;
    int grab = vertical ? grabY - slider.y1 : grabX - slider.x1;
    int lowest = vertical ? t.y1 : t.x1;
    int highest = vertical ? t.y2 - slider.Height() + 1 : t.x2 - slider.Width() + 1;
    int start = vertical ? slider.y1 : slider.x1;
    while (layer_.MouseButtons() & 1) {
        int wanted = std::clamp((vertical ? layer_.MouseY() : layer_.MouseX()) - grab, lowest, highest);
        if (wanted == start) continue;
        start = wanted;
        // The slider follows the pointer exactly; its position is worked out when it is let go.
        DrawBarWith(bar, vertical ? Box{slider.x1, start, slider.x2, start + slider.Height() - 1}
                                  : Box{start, slider.y1, start + slider.Width() - 1, slider.y2});
    }
    int position = PositionFor(bar, start);
    SliderOf(bar).position = position;
    DrawBar(bar);
    return {vertical ? UiEvent::VerticalDragged : UiEvent::HorizontalDragged, position};
}

std::optional<UiEvent> ScreenWindow::Press(int x, int y) {
    if (layout_.closeBox.Contains(x, y)) return UiEvent{UiEvent::CloseBox, 0};
    for (ScrollBar bar : {ScrollBar::Vertical, ScrollBar::Horizontal}) {
        const WindowLayout::Bar& b = BarOf(bar);
        bool vertical = bar == ScrollBar::Vertical;
        if (b.lessArrow.Contains(x, y)) return UiEvent{vertical ? UiEvent::UpArrow : UiEvent::LeftArrow, 0};
        if (b.moreArrow.Contains(x, y)) return UiEvent{vertical ? UiEvent::DownArrow : UiEvent::RightArrow, 0};
        if (!b.track.Contains(x, y)) continue;
        Box slider = SliderBox(bar, SliderOf(bar).position);
        if (slider.Contains(x, y)) return Drag(bar, x, y);
        bool before = vertical ? y < slider.y1 : x < slider.x1;
        if (vertical) return UiEvent{before ? UiEvent::PageAbove : UiEvent::PageBelow, 0};
        return UiEvent{before ? UiEvent::PageLeft : UiEvent::PageRight, 0};
    }
    return std::nullopt;
}

}  // namespace ravelton::platform
