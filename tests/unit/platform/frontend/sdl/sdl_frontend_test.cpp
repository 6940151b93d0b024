// The window front-end on a virtual X display: what it shows, what it reports, how it waits.
#include "platform/frontend/sdl/sdl_frontend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/devices/pc_keys.h"
#include "platform/frontend/sdl/video_start.h"
#include "platform/host/unique_fd.h"
#include "tests/support/xvfb_display.h"

namespace ravelton::platform {
namespace {

using namespace std::chrono_literals;
using testing::ScreenImage;
using testing::XvfbDisplay;

class SdlFrontendTest : public ::testing::Test {
protected:
    // One display and one SDL video for the suite: SDL's state is the process's.
    static void SetUpTestSuite() {
        display_ = new XvfbDisplay(800, 600);
        if (!display_->Ready()) return;
        setenv("DISPLAY", display_->Name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        // US international, whose apostrophe is a dead acute, in a UTF-8 locale: the input
        // method reads the code page's own compose table.
        layoutWithDeadKeys_ = display_->Run({"setxkbmap", "-layout", "us", "-variant", "intl"}).exitCode == 0;
        setenv("LC_ALL", "C.UTF-8", 1);
        video_ = new VideoStart;
        videoReady_ = video_->Start([] {}).has_value();
    }
    static void TearDownTestSuite() {
        delete video_;
        video_ = nullptr;
        delete display_;
        display_ = nullptr;
    }

    void SetUp() override {
        if (!display_->Ready()) GTEST_SKIP() << "no window test: Xvfb cannot start here: " << display_->Problem();
        ASSERT_TRUE(videoReady_) << SDL_GetError();
        auto opened = SdlFrontend::Open("Front-end test", 1);
        ASSERT_TRUE(opened) << opened.error();
        frontend_ = std::move(opened).value();
        auto found = display_->Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Front-end test$"});
        ASSERT_EQ(found.exitCode, 0);
        window_ = found.output.substr(0, found.output.find('\n'));
        std::map<std::string, int> geometry;
        std::istringstream lines(display_->Run({"xdotool", "getwindowgeometry", "--shell", window_}).output);
        for (std::string line; std::getline(lines, line);)
            if (auto eq = line.find('='); eq != std::string::npos) geometry[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
        left_ = geometry["X"];
        top_ = geometry["Y"];
        // Keys go to the window under the pointer.
        ASSERT_EQ(display_->Run({"xdotool", "mousemove", "--window", window_, "600", "400"}).exitCode, 0);
    }
    void TearDown() override { frontend_.reset(); }

    // A wait that ends after the given microseconds.
    WaitLimit Within(MicroTime micros) {
        const MicroTime end = frontend_->Now() + micros;
        return {end, end};
    }

    // Input events until the one wanted (at most a few seconds).
    std::vector<InputEvent> EventsUntil(InputEvent::Kind kind) {
        std::vector<InputEvent> events;
        for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
            if (auto event = frontend_->NextEvent(Within(50'000))) {
                events.push_back(*event);
                if (event->kind == kind) break;
            }
        }
        return events;
    }

    static inline XvfbDisplay* display_ = nullptr;
    static inline VideoStart* video_ = nullptr;
    static inline bool videoReady_ = false;
    static inline bool layoutWithDeadKeys_ = false;
    std::unique_ptr<SdlFrontend> frontend_;
    std::string window_;
    int left_ = 0, top_ = 0;
};

TEST_F(SdlFrontendTest, TheTextScreenSitsInTheMiddleOfThe640x480Area) {
    constexpr std::uint32_t kBlue = 0x2040A0, kWhite = 0xFFFFFF;
    std::vector<std::uint32_t> text(640 * 400, kBlue);
    for (int x = 0; x < 640; ++x) text[static_cast<std::size_t>(x)] = kWhite;
    // A black band: the first picture leaves black rows to the window's own background.
    std::fill(text.begin() + 100 * 640, text.begin() + 150 * 640, 0u);
    frontend_->Present({640, 400, text});
    // Rows of the window and the colour each must have.
    const std::pair<int, std::uint32_t> rows[] = {{0, 0},   {39, 0},      {40, kWhite}, {41, kBlue}, {139, kBlue}, {140, 0},
                                                  {189, 0}, {190, kBlue}, {439, kBlue}, {440, 0},    {479, 0}};
    auto wrong = [&](const ScreenImage& screen) {
        int count = 0;
        for (auto [row, colour] : rows)
            for (int x : {0, 320, 639}) count += screen.At(left_ + x, top_ + row) != colour;
        return count;
    };
    // Until the window shows it, at most a few seconds; then each point is checked on its own.
    std::optional<ScreenImage> screen;
    for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
        frontend_->NextEvent(Within(20'000));  // lets the window take its expose events
        screen = display_->Screen();
        if (screen && wrong(*screen) == 0) break;
    }
    ASSERT_TRUE(screen) << "no picture of the display";
    for (auto [row, colour] : rows)
        for (int x : {0, 320, 639}) EXPECT_EQ(screen->At(left_ + x, top_ + row), colour) << "row " << row << ", x " << x;
}

TEST_F(SdlFrontendTest, KeysComeWithTheShiftStateOfTheRealModifiers) {
    ASSERT_EQ(display_->Run({"xdotool", "key", "shift+a"}).exitCode, 0);
    std::vector<InputEvent> events = EventsUntil(InputEvent::Kind::Key);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().keyWord, 0x1E41);
    EXPECT_EQ(events.back().shiftFlags & shift_flag::kLeftShift, shift_flag::kLeftShift);
    // Shift let go: a shift state without it follows.
    bool released = false;
    for (const InputEvent& event : EventsUntil(InputEvent::Kind::ShiftState))
        released = event.kind == InputEvent::Kind::ShiftState && !(event.shiftFlags & shift_flag::kLeftShift);
    EXPECT_TRUE(released);
}

TEST_F(SdlFrontendTest, ADeadKeyAndALetterTypeTheCodePageCharacterTheyCompose) {
    if (!layoutWithDeadKeys_) GTEST_SKIP() << "setxkbmap cannot set a layout with dead keys here";
    ASSERT_EQ(display_->Run({"xdotool", "key", "dead_acute", "e", "dead_diaeresis", "u"}).exitCode, 0);
    std::vector<std::uint8_t> typed;
    for (auto end = std::chrono::steady_clock::now() + 5s; typed.size() < 2 && std::chrono::steady_clock::now() < end;)
        if (auto event = frontend_->NextEvent(Within(50'000)); event && event->kind == InputEvent::Kind::Key)
            typed.push_back(static_cast<std::uint8_t>(event->keyWord & 0xFF));
    EXPECT_EQ(typed, (std::vector<std::uint8_t>{0x82, 0x81}));  // é ü
}

TEST_F(SdlFrontendTest, MousePositionsAreIn640x480) {
    ASSERT_EQ(display_->Run({"xdotool", "mousemove", "--window", window_, "123", "45", "click", "3"}).exitCode, 0);
    std::vector<InputEvent> events = EventsUntil(InputEvent::Kind::MouseUp);
    ASSERT_GE(events.size(), 2u);
    const InputEvent& down = events[events.size() - 2];
    EXPECT_EQ(down.kind, InputEvent::Kind::MouseDown);
    EXPECT_EQ(down.x, 123);
    EXPECT_EQ(down.y, 45);
    EXPECT_EQ(down.button, 1);  // the right button
    EXPECT_EQ(events.back().button, 1);
}

// A real-time wait goes on past the tick, until the moment something the program reads can
// change, or until input when nothing can: asleep, not spinning.
TEST_F(SdlFrontendTest, AWaitSleepsPastTheTickUntilAChangeOrInput) {
    while (frontend_->NextEvent(Within(100'000))) {}  // until the pointer's arrival and the like have settled
    MicroTime start = frontend_->Now();
    std::clock_t cpuStart = std::clock();
    EXPECT_FALSE(frontend_->NextEvent({start + 20'000, start + 200'000}));
    const MicroTime waited = frontend_->Now() - start;
    EXPECT_GE(waited, 200'000);
    EXPECT_LT(waited, 300'000);
    EXPECT_LT(static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC, 0.02);

    std::thread typist([this] {
        std::this_thread::sleep_for(300ms);
        display_->Run({"xdotool", "key", "a"});
    });
    start = frontend_->Now();
    cpuStart = std::clock();
    auto event = frontend_->NextEvent({start + 20'000, WaitLimit::kNever});
    typist.join();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, InputEvent::Kind::Key);
    EXPECT_GE(frontend_->Now() - start, 250'000);
    EXPECT_LT(static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC, 0.02);
}

// A wait may also end when a descriptor has something to read (the shell's output): asleep
// until then, at once when it already has, and nothing of it left for the waits after.
TEST_F(SdlFrontendTest, AWaitForADescriptorEndsWhenItHasSomethingToRead) {
    while (frontend_->NextEvent(Within(100'000))) {}
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    UniqueFd output(ends[0]), shell(ends[1]);
    auto untilInputOrOutput = [&] { return WaitLimit{frontend_->Now() + 20'000, WaitLimit::kNever, output.Get()}; };

    // A key ends the wait if the output does not.
    std::atomic<bool> ended = false;
    std::thread writer([&] {
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(write(shell.Get(), "x", 1), 1);
        for (auto end = std::chrono::steady_clock::now() + 2s; !ended && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(10ms);
        if (!ended) display_->Run({"xdotool", "key", "a"});
    });
    MicroTime start = frontend_->Now();
    std::clock_t cpuStart = std::clock();
    auto event = frontend_->NextEvent(untilInputOrOutput());
    ended = true;
    writer.join();
    EXPECT_FALSE(event) << "the wait ended for a key, not for the output";
    EXPECT_GE(frontend_->Now() - start, 250'000);
    EXPECT_LT(frontend_->Now() - start, 1'000'000);
    EXPECT_LT(static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC, 0.02);

    start = frontend_->Now();
    EXPECT_FALSE(frontend_->NextEvent({start + 20'000, start + 2'000'000, output.Get()}));
    EXPECT_LT(frontend_->Now() - start, 100'000) << "output already there did not end the wait at once";

    // Read: the wait sleeps again until input.
    char taken = 0;
    ASSERT_EQ(read(output.Get(), &taken, 1), 1);
    std::thread typist([this] {
        std::this_thread::sleep_for(300ms);
        display_->Run({"xdotool", "key", "a"});
    });
    start = frontend_->Now();
    event = frontend_->NextEvent(untilInputOrOutput());
    typist.join();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, InputEvent::Kind::Key);
    EXPECT_GE(frontend_->Now() - start, 250'000);
}

}  // namespace
}  // namespace ravelton::platform
