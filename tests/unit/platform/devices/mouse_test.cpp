// The mouse as the program reads it: a press is seen at least once, a held button stays down.
#include "platform/devices/mouse.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ravelton::platform {
namespace {

TEST(MouseTest, PressesAreSeenAtLeastOnce) {
    const struct {
        const char* what;
        std::function<void(Mouse&)> before;  // what happens before each read
        std::vector<std::uint16_t> reads;
    } cases[] = {
        {"quick click: down and up before the program looks",
         [](Mouse& m) { m.SetButton(0, true), m.SetButton(0, false); },
         {1, 0}},
        {"held button", [](Mouse& m) { m.SetButton(1, true); }, {2, 2, 2}},
        {"scripted click", [](Mouse& m) { m.Click(1); }, {2, 0}},
        {"pressed again before the first press was seen: each change in turn",
         [](Mouse& m) { m.SetButton(0, true), m.SetButton(0, false), m.SetButton(0, true); },
         {1, 0, 1, 1}},
        {"left held while right clicks",
         [](Mouse& m) { m.SetButton(0, true), m.SetButton(1, true), m.SetButton(1, false); },
         {1, 3, 1, 1}},
    };
    for (const auto& c : cases) {
        Mouse mouse;
        c.before(mouse);
        std::vector<std::uint16_t> reads;
        for (std::size_t i = 0; i < c.reads.size(); ++i) reads.push_back(mouse.ReadButtons());
        EXPECT_EQ(reads, c.reads) << c.what;
        EXPECT_FALSE(mouse.Unseen()) << c.what;
    }
}

TEST(MouseTest, EachChangeIsReadWhereItWasMadeWhateverCameWithIt) {
    // A move, a quick click, a move on and a second click, all before the program looks: as
    // xdotool's "mousemove X Y click 1" and a touchpad's tap give them.
    Mouse mouse;
    mouse.MoveTo(100, 50);
    mouse.SetButton(0, true);
    mouse.SetButton(0, false);
    mouse.MoveTo(300, 200);
    mouse.SetButton(0, true);
    mouse.SetButton(0, false);
    mouse.MoveTo(400, 400);
    struct Read {
        std::uint16_t buttons;
        int x, y;
        bool operator==(const Read&) const = default;
    };
    std::vector<Read> reads;
    for (int i = 0; i < 5; ++i) {
        const std::uint16_t buttons = mouse.ReadButtons();
        reads.push_back({buttons, mouse.X(), mouse.Y()});
        EXPECT_EQ(mouse.Unseen(), i < 4) << i;
    }
    EXPECT_EQ(reads, (std::vector<Read>{{1, 100, 50}, {0, 100, 50}, {1, 300, 200}, {0, 300, 200}, {0, 400, 400}}));
    EXPECT_EQ(mouse.PointerX(), 400);  // the pointer is drawn where it is
}

TEST(MouseTest, ReleaseOfASeenPressIsImmediate) {
    Mouse mouse;
    mouse.SetButton(0, true);
    EXPECT_EQ(mouse.ReadButtons(), 1);
    mouse.SetButton(0, false);
    EXPECT_EQ(mouse.ReadButtons(), 0);
}

}  // namespace
}  // namespace ravelton::platform
