// CPU that Ravelton uses while it waits, in a window on a virtual X display: 10 s in the About
// screen of start-up, then 10 s in the main loop. Target: under 1% of one core.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/xvfb_display.h"

using namespace std::chrono_literals;
using ravelton::testing::ChildProcess;
using ravelton::testing::ReadText;
using ravelton::testing::XvfbDisplay;

int main() {
    XvfbDisplay display(1024, 768);
    if (!display.Ready()) {
        std::fprintf(stderr, "idle CPU: Xvfb cannot start here: %s\n", display.Problem().c_str());
        return 1;
    }
    const std::string trace = (std::filesystem::temp_directory_path() / "ravelton-bench-idle.txt").string();
    std::filesystem::remove(trace);
    ChildProcess ravelton({RAVELTON_BINARY, "--trace", trace},
                          {{{"DISPLAY", display.Name()}, {"WAYLAND_DISPLAY", std::nullopt}}, "/dev/null", "/dev/null"});
    // In the About screen's wait once it has chirped.
    for (auto end = std::chrono::steady_clock::now() + 20s; ReadText(trace).find("chirp") == std::string::npos;) {
        if (std::chrono::steady_clock::now() > end || !ravelton.Running()) {
            std::fprintf(stderr, "idle CPU: Ravelton did not start\n");
            return 1;
        }
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(1s);
    const auto idle = [&ravelton](const char* where) {
        constexpr double kSeconds = 10;
        const double before = ravelton.CpuSeconds().value_or(0);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
        const double used = ravelton.CpuSeconds().value_or(0) - before;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("idle CPU %s: %.2f%% of one core (%.3f s of CPU in %.1f s; target under 1%%)\n", where,
                    100 * used / wall, used, wall);
    };
    idle("in the About wait");
    // A click on the empty desktop passes the About screen.
    display.Run({"xdotool", "mousemove", "512", "384", "click", "1"});
    std::this_thread::sleep_for(1s);
    idle("in the main loop");
    ravelton.Signal(SIGTERM);
    const auto code = ravelton.Wait(20s);
    std::printf("  ended by SIGTERM with exit code %d\n", code.value_or(-1));
    std::filesystem::remove(trace);
    return 0;
}
