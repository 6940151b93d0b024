#include "platform/devices/mouse.h"

#include <algorithm>

namespace ravelton::platform {
namespace {
std::uint16_t Bit(int button) { return static_cast<std::uint16_t>(button == 1 ? 2 : 1); }
}  // namespace

void Mouse::Reset() {
    showCount_ = -1;
    x_ = readX_ = 320;
    y_ = readY_ = 240;
    changes_.clear();
    unseen_ = false;
}

void Mouse::MoveTo(int x, int y) {
    x_ = std::clamp(x, 0, 639);
    y_ = std::clamp(y, 0, 479);
    unseen_ = true;
}

void Mouse::SetButton(int button, bool down) {
    const std::uint16_t bit = Bit(button);
    const auto now = static_cast<std::uint16_t>(down ? buttons_ | bit : buttons_ & ~bit);
    if (now == buttons_) return;
    buttons_ = now;
    // When the oldest changes go, the buttons the program reads next are still a state they had.
    if (changes_.size() == kMostChangesKept) changes_.pop_front();
    changes_.push_back({buttons_, x_, y_});
    unseen_ = true;
}

void Mouse::Click(int button) {
    SetButton(button, true);
    SetButton(button, false);
}

std::uint16_t Mouse::ReadButtons() {
    if (!changes_.empty()) {
        const Change change = changes_.front();
        changes_.pop_front();
        readX_ = change.x;
        readY_ = change.y;
        unseen_ = !changes_.empty() || x_ != readX_ || y_ != readY_;
        return change.buttons;
    }
    readX_ = x_;
    readY_ = y_;
    unseen_ = false;
    return buttons_;
}

}  // namespace ravelton::platform
