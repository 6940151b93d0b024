// The real window waiting for the user wakes for nothing: over two idle seconds on the main screen
// the process (every thread of it, the sound output's included) is switched in only a few times
// and uses next to no CPU. A wait that wakes early is switched in hundreds of times; one that
// spins is seldom switched out, but uses the CPU all along.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/xvfb_display.h"

namespace ravelton::testing {
namespace {

using namespace std::chrono_literals;

// Context switches of every thread, voluntary and not: each is one wake-up or preemption.
std::optional<long long> ContextSwitches(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    long long switches = 0;
    int threads = 0;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::istringstream status(ReadText((task.path() / "status").string()));
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
                switches += std::stoll(line.substr(line.find(':') + 1));
        ++threads;
    }
    if (ec || threads == 0) return std::nullopt;
    return switches;
}

// Measured here: no wake-up and under a millisecond of CPU in two seconds. The bounds leave room
// for a loaded machine and still fail a wait that wakes at every tick (36 in two seconds) or
// sooner, or one that spins (two seconds of CPU).
constexpr long long kMostWakeUps = 30;
constexpr double kMostCpuSeconds = 0.2;

TEST(WindowWakeUps, AnIdleMainScreenWakesForNothing) {
    XvfbDisplay display(800, 600);
    if (!display.Ready()) GTEST_SKIP() << "no real-window test: Xvfb cannot start here: " << display.Problem();
    std::string directory = (std::filesystem::temp_directory_path() / "ravelton-wakeups-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(directory.data()));
    std::filesystem::create_directory(directory + "/c");
    {
        ChildProcess ravelton(
            {RAVELTON_BINARY, "--scale", "1", "--no-journal", "--drive", "C:=" + directory + "/c"},
            {{{"DISPLAY", display.Name()}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}, {"SHELL", "/bin/sh"}},
             "/dev/null",
             directory + "/stderr.txt"});
        Finished found = display.Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Ravelton v2\\.7 - C: "});
        ASSERT_EQ(found.exitCode, 0) << "no window came up; stderr: " << ReadText(directory + "/stderr.txt");
        std::string window = found.output.substr(0, found.output.find('\n'));
        // Past the About screen, and its chirp over.
        ASSERT_EQ(display.Run({"xdotool", "mousemove", "--window", window, "600", "400", "click", "1"}).exitCode, 0);
        std::this_thread::sleep_for(1500ms);
        auto before = ContextSwitches(ravelton.Pid());
        auto cpuBefore = ravelton.CpuSeconds();
        std::this_thread::sleep_for(2s);
        auto after = ContextSwitches(ravelton.Pid());
        auto cpuAfter = ravelton.CpuSeconds();
        ASSERT_TRUE(before && after && cpuBefore && cpuAfter && ravelton.Running()) << ReadText(directory + "/stderr.txt");
        const long long wakeUps = *after - *before;
        const double cpu = *cpuAfter - *cpuBefore;
        std::printf("%lld wake-ups and %.3f s of CPU in two idle seconds\n", wakeUps, cpu);
        EXPECT_LE(wakeUps, kMostWakeUps);
        EXPECT_LE(cpu, kMostCpuSeconds);
        ravelton.Signal(SIGTERM);
        EXPECT_EQ(ravelton.Wait(20s), 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(directory, ec);
}

}  // namespace
}  // namespace ravelton::testing
