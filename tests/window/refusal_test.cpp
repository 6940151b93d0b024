// Started from the desktop, standard error reaches no one: a refusal to start is shown in a small
// window as well, and stays on standard error. A headless run never shows one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "tests/fixtures/disk_images.h"
#include "tests/support/xvfb_display.h"

namespace ravelton::testing {
namespace {

using namespace std::chrono_literals;

class RefusalWindow : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = std::make_unique<XvfbDisplay>(1024, 768);
        if (!display_->Ready()) GTEST_SKIP() << "Xvfb cannot start here: " << display_->Problem();
    }
    // The program started as the desktop starts it: standard error to a file, not a terminal.
    std::unique_ptr<ChildProcess> Start(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), RAVELTON_BINARY);
        return std::make_unique<ChildProcess>(
            arguments,
            ChildProcess::Options{
                {{"DISPLAY", display_->Name()}, {"WAYLAND_DISPLAY", std::nullopt}}, "/dev/null", dir_.Path("stderr.txt")});
    }
    // Where a box shows within the time given (the middle of what is on the screen), or nothing:
    // the screen is empty but for the root window's colour until then. (The box's UTF-8 title is
    // not one xdotool's search reads.)
    std::optional<std::pair<int, int>> Box(std::chrono::milliseconds within) {
        for (auto end = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(50ms)) {
            auto screen = display_->Screen();
            if (!screen || screen->pixels.empty()) continue;
            int left = screen->width, right = -1, top = screen->height, bottom = -1;
            for (int y = 0; y < screen->height; ++y)
                for (int x = 0; x < screen->width; ++x)
                    if (screen->At(x, y) != screen->pixels.front())
                        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                        bottom = std::max(bottom, y);
            if (right >= 0) return std::pair{(left + right) / 2, (top + bottom) / 2};
        }
        return std::nullopt;
    }
    std::string Err() const { return ReadText(dir_.Path("stderr.txt")); }
    std::unique_ptr<XvfbDisplay> display_;
    ImageDirectory dir_;
};

TEST_F(RefusalWindow, ABadOptionIsShownInABoxUntilClosed) {
    auto ravelton = Start({"--read-onyl"});
    auto box = Box(20s);
    ASSERT_TRUE(box) << "no box came up; stderr: " << Err();
    EXPECT_FALSE(ravelton->Wait(300ms)) << "it should wait for the box to be closed";
    EXPECT_NE(Err().find("ravelton: unknown option --read-onyl; did you mean --read-only?"), std::string::npos) << Err();
    // Under the pointer the box has the keyboard; its OK is the default button.
    display_->Run({"xdotool", "mousemove", std::to_string(box->first), std::to_string(box->second)});
    std::this_thread::sleep_for(300ms);
    display_->Run({"xdotool", "key", "Return"});
    EXPECT_EQ(ravelton->Wait(10s), 2);
    EXPECT_FALSE(Box(300ms));
}

TEST_F(RefusalWindow, HeadlessAndTerminalCommandsShowNone) {
    for (std::vector<std::string> arguments : {std::vector<std::string>{"--headless", "--script", "s", "--read-onyl"},
                                               {"--list-drives", "--drive", "C:=/no/such/dir"}}) {
        auto ravelton = Start(arguments);
        EXPECT_EQ(ravelton->Wait(20s), 2) << arguments[0];
        EXPECT_FALSE(Box(300ms)) << arguments[0];
    }
}

}  // namespace
}  // namespace ravelton::testing
