#pragma once
#include <cstdint>

namespace ravelton::platform {

// The mouse as its driver sees it: position in 640x480 pixels, buttons, the pointer's show count.
class Mouse {
public:
    void Reset() {
        showCount_ = -1;
        x_ = 320;
        y_ = 240;
    }
    int X() const { return x_; }
    int Y() const { return y_; }
    void MoveTo(int x, int y);
    // A press is seen by the program at least once: a release that comes before the program has
    // read the button down takes effect after that read, so a quick click is never lost.
    void SetButton(int button, bool down);
    // A scripted click: down until the program has seen it down once, then up.
    void Click(int button);
    bool ClickPending() const { return latchedClick_ != 0; }
    // A change the program has not looked at yet.
    void MarkUnseen(std::int64_t since) { unseenSince_ = since; }
    bool UnseenSince(std::int64_t& since) const {
        since = unseenSince_;
        return unseenSince_ >= 0;
    }
    // The button bits (1 left, 2 right) as a read by the program sees them; completes a click.
    std::uint16_t ReadButtons();
    std::uint16_t Buttons() const { return buttons_; }

    bool PointerVisible() const { return showCount_ >= 0; }
    void ShowPointer() { if (showCount_ < 0) ++showCount_; }
    void HidePointer() { --showCount_; }

private:
    int x_ = 320, y_ = 240;
    std::uint16_t buttons_ = 0;
    std::uint16_t latchedClick_ = 0;
    std::uint16_t pressUnread_ = 0;       // pressed, not yet read down
    std::uint16_t releaseAfterRead_ = 0;  // released before it was read down
    int showCount_ = -1;
    std::int64_t unseenSince_ = -1;
};

}  // namespace ravelton::platform
