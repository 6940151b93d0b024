#pragma once
#include <cstdint>
#include <deque>

namespace ravelton::platform {

// The mouse as its driver sees it: position in 640x480 pixels, buttons, the pointer's show count.
// Every press and release is kept, with the place it happened, until the program has read it:
// input that arrives all at once (a quick click, a move and a click together) is read one change
// at a time, each where it was made.
class Mouse {
public:
    void Reset();
    // Where the program last read the mouse: the place of the change it last read, else the
    // pointer's own place.
    int X() const { return readX_; }
    int Y() const { return readY_; }
    // Where the pointer is now, as it is drawn.
    int PointerX() const { return x_; }
    int PointerY() const { return y_; }
    void MoveTo(int x, int y);
    void SetButton(int button, bool down);
    // A scripted click: a press and its release at the pointer's place.
    void Click(int button);
    // A change (a move, a press, a release) the program has not read yet.
    bool Unseen() const { return unseen_; }
    // The button bits (1 left, 2 right) after the next change not yet read, or as they are.
    std::uint16_t ReadButtons();
    // The buttons as they are now, all changes read or not.
    std::uint16_t Buttons() const { return buttons_; }

    bool PointerVisible() const { return showCount_ >= 0; }
    void ShowPointer() {
        if (showCount_ < 0) ++showCount_;
    }
    void HidePointer() { --showCount_; }

private:
    struct Change {
        std::uint16_t buttons;  // after the change
        int x, y;
    };
    // A program that never reads the mouse (the shell) keeps no more than this many changes.
    static constexpr std::size_t kMostChangesKept = 32;
    int x_ = 320, y_ = 240;
    int readX_ = 320, readY_ = 240;
    std::uint16_t buttons_ = 0;
    std::deque<Change> changes_;
    bool unseen_ = false;
    int showCount_ = -1;
};

}  // namespace ravelton::platform
