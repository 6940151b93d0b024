#include <algorithm>
#include <cstring>

#include "platform/screen/screen_layer.h"
#include "platform/screen/screen_machine.h"
#include "platform/screen/window.h"

namespace ravelton::platform {
namespace {
// Every operation on a window number that is not open does nothing, as on a real layer.
template <class Map>
auto* Find(Map& windows, int number) {
    auto it = windows.find(number);
    return it == windows.end() ? nullptr : it->second.get();
}
}  // namespace

void ScreenLayer::OpenWindow(int number, int x, int y, int width, int height) {
    windows_[number] = std::make_unique<ScreenWindow>(*this, x, y, width, height);
    const Box& work = windows_[number]->WorkArea();
    SetDrawingArea(work.x1, work.y1, work.x2, work.y2);
}

void ScreenLayer::SetWindowTitle(int number, std::string_view title) {
    if (auto* window = Find(windows_, number)) window->SetTitle(title);
}

int ScreenLayer::WorkAreaWidth(int number) const {
    auto* window = Find(windows_, number);
    return window ? window->WorkArea().Width() : 0;
}

int ScreenLayer::WorkAreaHeight(int number) const {
    auto* window = Find(windows_, number);
    return window ? window->WorkArea().Height() : 0;
}

void ScreenLayer::SetSliderSize(int number, ScrollBar bar, int thousandths) {
    if (auto* window = Find(windows_, number)) window->SetSliderSize(bar, thousandths);
}

void ScreenLayer::SetSliderPosition(int number, ScrollBar bar, int thousandths) {
    if (auto* window = Find(windows_, number)) window->SetSliderPosition(bar, thousandths);
}

void ScreenLayer::ClearWorkArea(int number) {
    auto* window = Find(windows_, number);
    if (!window) return;
    const Box& work = window->WorkArea();
    Vga& vga = machine_.Video();
    int x1 = std::max(work.x1, 0), x2 = std::min(work.x2, Vga::kWidth - 1);
    int y1 = std::max(work.y1, 0), y2 = std::min(work.y2, Vga::kHeight - 1);
    if (x1 > x2 || y1 > y2) return;
    for (int y = y1; y <= y2; ++y) std::memset(vga.Row(y) + x1, background_, static_cast<std::size_t>(x2 - x1 + 1));
    vga.Touch(y1, y2);
}

void ScreenLayer::CloseWindow(int number) { windows_.erase(number); }

std::optional<UiEvent> ScreenLayer::WindowPress(int x, int y) {
    // The highest number is on top.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if (auto event = it->second->Press(x, y)) return event;
    return std::nullopt;
}

}  // namespace ravelton::platform
