#include "platform/drivers/mouse.h"

#include <algorithm>

namespace ravelton::platform {

void Mouse::MoveTo(int x, int y) {
    x_ = std::clamp(x, 0, 639);
    y_ = std::clamp(y, 0, 479);
}

void Mouse::SetButton(int button, bool down) {
    auto bit = static_cast<std::uint16_t>(button == 1 ? 2 : 1);
    buttons_ = static_cast<std::uint16_t>(down ? (buttons_ | bit) : (buttons_ & ~bit));
}

void Mouse::Click(int button) {
    SetButton(button, true);
    latchedClick_ = static_cast<std::uint16_t>(button == 1 ? 2 : 1);
}

std::uint16_t Mouse::ReadButtons() {
    std::uint16_t seen = buttons_;
    if (latchedClick_ && (seen & latchedClick_)) {
        // Seen down once: now up, and the release waits to be seen in turn.
        buttons_ = static_cast<std::uint16_t>(buttons_ & ~latchedClick_);
        latchedClick_ = 0;
    } else {
        unseenSince_ = -1;
    }
    return seen;
}

}  // namespace ravelton::platform
