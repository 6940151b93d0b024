#include "platform/devices/mouse.h"

#include <algorithm>

namespace ravelton::platform {
namespace {
std::uint16_t Bit(int button) { return static_cast<std::uint16_t>(button == 1 ? 2 : 1); }
}  // namespace

void Mouse::MoveTo(int x, int y) {
    x_ = std::clamp(x, 0, 639);
    y_ = std::clamp(y, 0, 479);
}

void Mouse::SetButton(int button, bool down) {
    const std::uint16_t bit = Bit(button);
    if (down) {
        buttons_ |= bit;
        pressUnread_ |= bit;
        releaseAfterRead_ &= static_cast<std::uint16_t>(~bit);
    } else if (pressUnread_ & bit) {
        releaseAfterRead_ |= bit;
    } else {
        buttons_ &= static_cast<std::uint16_t>(~bit);
    }
}

void Mouse::Click(int button) {
    SetButton(button, true);
    latchedClick_ = Bit(button);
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
    buttons_ &= static_cast<std::uint16_t>(~releaseAfterRead_);
    pressUnread_ = 0;
    releaseAfterRead_ = 0;
    return seen;
}

}  // namespace ravelton::platform
