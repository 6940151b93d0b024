#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen/screen_layer.h"

namespace ravelton::platform {

// A box of the frame, corners inclusive.
struct Box {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    int Width() const { return x2 - x1 + 1; }
    int Height() const { return y2 - y1 + 1; }
};

// Where the parts of a window lie: a raised frame, a title bar with the close box at its
// right end, the work area, a vertical scroll bar at the right and a horizontal one below.
struct WindowLayout {
    Box outer, title, closeBox, work, corner;
    struct Bar {
        Box whole, lessArrow, moreArrow, track;  // less: up or left
    } vertical, horizontal;
    static WindowLayout For(int x, int y, int width, int height);
};

// One open window of the screen layer: it draws itself and turns presses on its parts into
// the layer's window events.
class ScreenWindow {
public:
    ScreenWindow(ScreenLayer& layer, int x, int y, int width, int height);

    void SetTitle(std::string_view title);
    const Box& WorkArea() const { return layout_.work; }
    void SetSliderSize(ScrollBar bar, int thousandths);
    void SetSliderPosition(ScrollBar bar, int thousandths);
    // A left press at (x, y): the event it makes, nullopt when it is on no part that reports.
    // A press on a slider follows the pointer until the button comes up.
    std::optional<UiEvent> Press(int x, int y);

private:
    struct Slider {
        int size = 1000, position = 0;  // thousandths
    };
    Slider& SliderOf(ScrollBar bar) { return bar == ScrollBar::Vertical ? vertical_ : horizontal_; }
    const WindowLayout::Bar& BarOf(ScrollBar bar) const {
        return bar == ScrollBar::Vertical ? layout_.vertical : layout_.horizontal;
    }
    // The slider's box on its track for a position.
    Box SliderBox(ScrollBar bar, int position) const;
    int PositionFor(ScrollBar bar, int sliderStart) const;
    UiEvent Drag(ScrollBar bar, int grabX, int grabY);

    void DrawFrame();
    void DrawTitle();
    void DrawBar(ScrollBar bar);
    void DrawBarWith(ScrollBar bar, const Box& slider);
    void Raised(const Box& box);
    void Fill(const Box& box, int colour);
    void Arrow(const Box& box, int direction);

    ScreenLayer& layer_;
    WindowLayout layout_;
    std::string title_;
    Slider vertical_, horizontal_;
};

}  // namespace ravelton::platform
