// Ravelton in a real window on a Wayland display with no X: weston's headless compositor, its
// screen read back after each repaint.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/frontend/headless/png_writer.h"
#include "tests/scenario.h"
#include "tests/support/child_process.h"
#include "tests/support/weston_display.h"

namespace ravelton::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kScale = 2;

// The kiosk shell gives the window the whole screen, twice the picture's size each way, so the
// picture fills it at a scale of 2. The compositor's pointer starts at (100, 100) on the screen
// and so in the window, which the machine's pointer follows.
TEST(WaylandWindow, StartsWithoutXAndShowsItsFirstFrame) {
#ifndef RAVELTON_WESTON_MODULE
    GTEST_SKIP() << "no Wayland window test: weston cannot start here with a seat (built without libweston-10-dev)";
#else
    WestonDisplay display(RAVELTON_WESTON_MODULE, 640 * kScale, 480 * kScale);
    if (!display.Ready()) GTEST_SKIP() << "no Wayland window test: weston cannot start here: " << display.Problem();
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelton-wayland-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::string directory = pattern, trace = directory + "/trace.txt", errors = directory + "/stderr.txt";
    auto environment = display.ClientEnvironment();
    environment["SDL_AUDIODRIVER"] = "dummy";
    environment["SDL_VIDEODRIVER"] = std::nullopt;
    ChildProcess ravelton({RAVELTON_BINARY, "--trace", trace, "--clock", "1995-07-08 10:20:30", "--drive", "C:=" + directory},
                          {environment, "/dev/null", errors});

    Scenario headless;
    headless.Run("move 50 50\n");
    const std::vector<std::uint32_t> about = headless.Shown().Picture();
    int wrong = -1;
    std::vector<std::uint32_t> seen(about.size());
    for (auto end = std::chrono::steady_clock::now() + 20s; wrong != 0 && std::chrono::steady_clock::now() < end && ravelton.Running();
         std::this_thread::sleep_for(50ms)) {
        auto screen = display.Screen();
        if (!screen || screen->width != 640 * kScale || screen->height != 480 * kScale) continue;
        wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const auto i = static_cast<std::size_t>(y * 640 + x);
                seen[i] = screen->At(x * kScale, y * kScale);
                wrong += seen[i] != about[i] || screen->At(x * kScale + kScale - 1, y * kScale + kScale - 1) != about[i];
            }
    }
    if (wrong != 0) {
        const std::string shot = (std::filesystem::temp_directory_path() / "ravelton-wayland-first-frame.png").string();
        platform::WritePng(shot, 640, 480, seen, nullptr);
        ADD_FAILURE() << (wrong < 0 ? "no window came up" : std::to_string(wrong) + " pixels differ from the About screen")
                      << "; the screen is in " << shot << "; stderr: " << ReadText(errors);
    }
    ravelton.Signal(SIGTERM);
    EXPECT_EQ(ravelton.Wait(20s), 0) << ReadText(errors);
    const std::string lines = ReadText(trace);
    EXPECT_TRUE(lines.ends_with("exit 0\n")) << lines;
    std::filesystem::remove_all(directory);
#endif
}

}  // namespace
}  // namespace ravelton::testing
