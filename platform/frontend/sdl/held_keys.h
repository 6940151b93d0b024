#pragma once
#include <deque>
#include <optional>

#include "platform/machine/frontend.h"

namespace ravelton::platform {

// Keys held back until the BIOS buffer has room for them: a paste longer than the buffer, and
// what is typed while any of it is still held, so that none is refused and the order is kept.
class HeldKeys {
public:
    void Hold(const InputEvent& key) { keys_.push_back(key); }
    bool Holding() const { return !keys_.empty(); }
    // The next held key, if the buffer takes one now.
    std::optional<InputEvent> Next(int keyRoom) {
        if (keys_.empty() || keyRoom <= 0) return std::nullopt;
        InputEvent key = keys_.front();
        keys_.pop_front();
        return key;
    }

private:
    std::deque<InputEvent> keys_;
};

}  // namespace ravelton::platform
