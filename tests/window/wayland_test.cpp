// Ravelton in a real window on a Wayland desktop: weston's headless compositor, natively (SDL's
// Wayland driver, WAYLAND_DISPLAY alone) and through XWayland (DISPLAY beside it, which the
// program prefers), its screen read back after each repaint and compared pixel for pixel with
// what the headless run of the same input shows; keys, clicks and the close button come from the
// compositor's own seat.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>

#include "platform/frontend/headless/png_writer.h"
#include "tests/fixtures/scenario.h"
#include "tests/support/child_process.h"
#include "tests/support/weston_display.h"

namespace ravelton::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kScale = 2;

struct Desktop {
    const char* name;
    bool xwayland;
};

std::vector<std::uint32_t> HeadlessPicture(const std::string& script) {
    Scenario headless;
    headless.Run(script);
    return headless.Shown().Picture();
}

// Natively the kiosk shell gives the window the whole screen, twice the picture's size each way,
// so the picture fills it at a scale of 2, windowed and full screen alike. XWayland's windows are
// placed with a title bar instead, on a screen with room for it, and found where they are. The
// compositor's pointer starts at (100, 100) on the screen, which natively is the window's too.
class WaylandWindow : public ::testing::TestWithParam<Desktop> {
protected:
    static constexpr int kRoom = 160;

    void SetUp() override {
#ifndef RAVELTON_WESTON_MODULE
        GTEST_SKIP() << "no Wayland window test: weston cannot start here with a seat (built without libweston-10-dev)";
#else
        const int room = GetParam().xwayland ? kRoom : 0;
        display_ = std::make_unique<WestonDisplay>(RAVELTON_WESTON_MODULE, 640 * kScale + room, 480 * kScale + room,
                                                   GetParam().xwayland);
        if (!display_->Ready()) GTEST_SKIP() << "no Wayland window test: weston cannot start here: " << display_->Problem();
        std::string pattern = (std::filesystem::temp_directory_path() / "ravelton-wayland-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        directory_ = pattern;
        auto environment = display_->ClientEnvironment();
        environment["SDL_AUDIODRIVER"] = "dummy";
        environment["SDL_VIDEODRIVER"] = std::nullopt;
        ravelton_ = std::make_unique<ChildProcess>(std::vector<std::string>{RAVELTON_BINARY, "--trace", Trace(), "--clock",
                                                                            "1995-07-08 10:20:30", "--drive", "C:=" + directory_},
                                                   ChildProcess::Options{environment, "/dev/null", Errors()});
#endif
    }
    void TearDown() override {
        ravelton_.reset();
        display_.reset();
        std::error_code ec;
        if (!directory_.empty()) std::filesystem::remove_all(directory_, ec);
    }
    std::string Trace() const { return directory_ + "/trace.txt"; }
    std::string Errors() const { return directory_ + "/stderr.txt"; }

    // One step of a user's hands at a time, as far apart as a quick typist's.
    void Send(const std::string& line) {
        ASSERT_TRUE(display_->Send(line)) << line;
        std::this_thread::sleep_for(30ms);
    }
    void Key(int code) { Send("key " + std::to_string(code)); }
    // The pointer to a 640x480 position of the picture where it was last found.
    void PointAt(int x, int y) {
        pointer_ = {x, y};
        Send("move " + std::to_string(left_ + x * kScale) + " " + std::to_string(top_ + y * kScale));
    }
    void ClickAt(int x, int y) {
        PointAt(x, y);
        Send("click");
    }

    // Whether the picture's first and last rows and one through its title (unlike any window
    // frame) are there on the screen at the scale, but for where the pointer may cover them.
    static bool RowsAt(const ScreenImage& screen, const std::vector<std::uint32_t>& picture, int left, int top) {
        if (left + 640 * kScale > screen.width || top + 480 * kScale > screen.height) return false;
        int wrong = 0;
        for (int row : {0, 10, 479})
            for (int x = 0; x < 640 * kScale; ++x)
                for (int dy = 0; dy < kScale; ++dy)
                    if (screen.At(left + x, top + row * kScale + dy) !=
                            picture[static_cast<std::size_t>(row * 640 + x / kScale)] &&
                        ++wrong > 64)
                        return false;
        return true;
    }
    // Where the picture's rows are on the screen, where it was last or anywhere else.
    std::optional<std::pair<int, int>> Place(const ScreenImage& screen, const std::vector<std::uint32_t>& picture) const {
        if (RowsAt(screen, picture, left_, top_)) return std::pair{left_, top_};
        for (int top = 0; top + 480 * kScale <= screen.height; ++top)
            for (int left = 0; left + 640 * kScale <= screen.width; ++left)
                if (RowsAt(screen, picture, left, top)) return std::pair{left, top};
        return std::nullopt;
    }

    // Waits until the screen shows the picture, every pixel scaled up, wherever the window is
    // (a window manager may place it more than once, and full screen moves it), the pointer kept
    // where it was in the picture; on a timeout, reports how far it was off and keeps a PNG of
    // what was seen.
    void ExpectScreenShows(const std::vector<std::uint32_t>& picture, const std::string& step, bool besidePointer = false) {
        int wrong = -1, settled = 0;
        bool moved = false;
        std::vector<std::uint32_t> seen(picture.size());
        for (auto end = std::chrono::steady_clock::now() + 20s;
             wrong != 0 && std::chrono::steady_clock::now() < end && ravelton_->Running(); std::this_thread::sleep_for(50ms)) {
            auto screen = display_->Screen();
            if (!screen || screen->width < left_ + 640 * kScale || screen->height < top_ + 480 * kScale) continue;
            if (auto place = Place(*screen, picture); place && *place != std::pair{left_, top_}) {
                std::tie(left_, top_) = *place;
                moved = true;
                continue;
            }
            // Moved again while it has settled and still differs: a move while the window
            // changes may be placed by its old geometry, and a move to where the pointer already
            // is reaches no one, so it goes a pixel aside first.
            if (moved && ++settled % 10 == 0) {
                Send("move " + std::to_string(left_ + pointer_.first * kScale + 1) + " " +
                     std::to_string(top_ + pointer_.second * kScale));
                PointAt(pointer_.first, pointer_.second);
            }
            wrong = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    const auto i = static_cast<std::size_t>(y * 640 + x);
                    seen[i] = screen->At(left_ + x * kScale, top_ + y * kScale);
                    if (besidePointer && std::abs(x - pointer_.first) < 24 && std::abs(y - pointer_.second) < 24) continue;
                    wrong += seen[i] != picture[i] ||
                             screen->At(left_ + x * kScale + kScale - 1, top_ + y * kScale + kScale - 1) != picture[i];
                }
        }
        if (wrong == 0) return;
        const std::string shot =
            (std::filesystem::temp_directory_path() / ("ravelton-wayland-" + std::string(GetParam().name) + "-" + step + ".png"))
                .string();
        (void)platform::WritePng(shot, 640, 480, seen);
        ADD_FAILURE() << step << ": "
                      << (wrong < 0 ? "no window came up" : std::to_string(wrong) + " pixels differ from the headless run")
                      << " at (" << left_ << ", " << top_ << "); the screen is in " << shot << "; stderr: " << ReadText(Errors());
    }
    // The first frame, with the machine's pointer where the test puts it once the window is found.
    void ExpectFirstFrame() { ExpectScreenShows(HeadlessPicture("move 50 50\n"), "first-frame"); }

    int left_ = 0, top_ = 0;
    std::pair<int, int> pointer_{50, 50};
    std::unique_ptr<WestonDisplay> display_;
    std::unique_ptr<ChildProcess> ravelton_;
    std::string directory_;
};

// The first frame; a click and keys that change a byte of the memory editor; F11 to full screen
// and back, the picture the same throughout; the close button asking about the change, No going
// back to the page, and Yes ending the run.
TEST_P(WaylandWindow, ShowsTheHeadlessFramesTakesKeysClicksAndF11AndAsksBeforeClosing) {
    const std::string kEdited = "move 50 50\nclick 600 400\nkey m\nclick 84 35\ntype 1\nkey Enter\n";
    ASSERT_NO_FATAL_FAILURE(ExpectFirstFrame());
    // Each step seen through before the next, as a user sees the screen.
    ClickAt(600, 400);
    ExpectScreenShows(HeadlessPicture("move 50 50\nclick 600 400\n"), "about-gone");
    Key(KEY_M);
    ExpectScreenShows(HeadlessPicture("move 50 50\nclick 600 400\nkey m\nmove 600 400\n"), "memory-editor");
    ClickAt(84, 35);
    ExpectScreenShows(HeadlessPicture("move 50 50\nclick 600 400\nkey m\nclick 84 35\n"), "first-byte");
    Key(KEY_1);
    ExpectScreenShows(HeadlessPicture("move 50 50\nclick 600 400\nkey m\nclick 84 35\ntype 1\n"), "typed");
    Key(KEY_ENTER);
    const auto edited = HeadlessPicture(kEdited);
    ExpectScreenShows(edited, "edited");
    for (const char* step : {"full-screen", "windowed"}) {
        Key(KEY_F11);
        // Where XWayland's full-screen window puts the machine's pointer after the move can be
        // a few pixels off, by when the move came: the picture is compared around it.
        ExpectScreenShows(edited, step, true);
    }
    Send("close");
    ExpectScreenShows(HeadlessPicture(kEdited + "close ask\n"), "question");
    Key(KEY_N);
    ExpectScreenShows(HeadlessPicture(kEdited + "close ask\nkey n\n"), "back");
    Send("close");
    ExpectScreenShows(HeadlessPicture(kEdited + "close ask\n"), "asked-again");
    Key(KEY_Y);
    EXPECT_EQ(ravelton_->Wait(20s), 0) << ReadText(Errors());
    const std::string lines = ReadText(Trace());
    EXPECT_TRUE(lines.ends_with("mode 03h\nexit 0\n")) << lines;
}

// Started without X where there is none and through X where both are, its first frame, and a
// terminal signal ends the run through the program's exit.
TEST_P(WaylandWindow, ShowsItsFirstFrameAndEndsOnATerminalSignal) {
    ASSERT_NO_FATAL_FAILURE(ExpectFirstFrame());
    // Offered both, it is an X client, as on an X desktop.
    if (GetParam().xwayland) {
        Finished found = RunToEnd({"xdotool", "search", "--name", "^Ravelton v2\\.7 - C: "},
                                  {display_->ClientEnvironment(), "/dev/null", "/dev/null"});
        EXPECT_EQ(found.exitCode, 0) << "no X window: the program took the Wayland driver";
    }
    ravelton_->Signal(SIGTERM);
    EXPECT_EQ(ravelton_->Wait(20s), 0) << ReadText(Errors());
    const std::string lines = ReadText(Trace());
    EXPECT_TRUE(lines.ends_with("exit 0\n")) << lines;
}

INSTANTIATE_TEST_SUITE_P(Desktops, WaylandWindow, ::testing::Values(Desktop{"native", false}, Desktop{"xwayland", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelton::testing
