// The window on a Wayland desktop beside X: start-up, peak memory and idle wake-ups of the same
// run on a bare X server (Xvfb), through XWayland and natively (SDL's Wayland driver, whose
// picture goes through GL: with no GPU, Mesa's software renderer, which loads LLVM), each under
// weston's headless compositor at a scale of 2. Start-up is from the process's start to the
// screen showing the first frame, polled every 5 ms; memory is VmHWM after it; wake-ups and CPU
// are counted over an idle stretch on the About screen, thread by thread. Also what each loaded
// for the picture. XWayland is started before the timing, as a desktop has it running.
//   window_wayland_bench [RUNS [SECONDS]]   (5 runs, 10 s idle when not given)
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/window_watch.h"
#include "tests/support/child_process.h"
#include "tests/support/weston_display.h"
#include "tests/support/xvfb_display.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ravelton::testing::ChildProcess;
using ravelton::testing::ScreenImage;
namespace bench = ravelton::bench;
namespace testing = ravelton::testing;

namespace {

constexpr int kScale = 2;

enum class Desktop { kX, kXWayland, kWayland };

struct Run {
    double frameMs = -1;
    long long peakKb = -1;
    long long wakeUps = -1;
    double cpuPercent = -1;
    std::string libraries;
};

// Whether the picture is on the screen at the scale, its top-left corner anywhere.
bool Shows(const ScreenImage& screen, const std::vector<std::uint32_t>& picture) {
    for (int top = 0; top + 480 * kScale <= screen.height; ++top)
        for (int left = 0; left + 640 * kScale <= screen.width; ++left) {
            int wrong = 0;
            for (int y = 0; y < 480 && wrong <= 64; y += 7)
                for (int x = 0; x < 640 && wrong <= 64; ++x)
                    wrong += screen.At(left + x * kScale, top + y * kScale) != picture[static_cast<std::size_t>(y * 640 + x)];
            if (wrong <= 64) return true;  // all but where the pointer may be
        }
    return false;
}

// Context switches and CPU nanoseconds of each thread: a sum over the process would drop when
// a thread ends.
struct ThreadCounts {
    long long switches = 0, nanoseconds = 0;
};
std::map<std::string, ThreadCounts> CountsByThread(pid_t pid) {
    std::map<std::string, ThreadCounts> counts;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        ThreadCounts& thread = counts[task.path().filename().string()];
        std::istringstream status(testing::ReadText((task.path() / "status").string()));
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
                thread.switches += std::stoll(line.substr(line.find(':') + 1));
        std::istringstream(testing::ReadText((task.path() / "schedstat").string())) >> thread.nanoseconds;
    }
    return counts;
}

ThreadCounts CountsSince(const std::map<std::string, ThreadCounts>& before, const std::map<std::string, ThreadCounts>& after) {
    ThreadCounts total;
    for (const auto& [thread, count] : after) {
        auto earlier = before.find(thread);
        total.switches += count.switches - (earlier == before.end() ? 0 : earlier->second.switches);
        total.nanoseconds += count.nanoseconds - (earlier == before.end() ? 0 : earlier->second.nanoseconds);
    }
    return total;
}

Run Measure(Desktop desktop, const std::vector<std::uint32_t>& about, const std::string& directory, int idleSeconds) {
    Run run;
    std::unique_ptr<testing::XvfbDisplay> x;
    std::unique_ptr<testing::WestonDisplay> weston;
    std::map<std::string, std::optional<std::string>> environment;
    // Room beside the picture for a title bar, which a window at the scale must have room for on
    // X; natively the kiosk shell gives the window the whole screen.
    const int room = desktop == Desktop::kWayland ? 0 : 160;
    if (desktop == Desktop::kX) {
        x = std::make_unique<testing::XvfbDisplay>(640 * kScale + room, 480 * kScale + room);
        if (!x->Ready()) return run;
        environment = {{"DISPLAY", x->Name()}, {"WAYLAND_DISPLAY", std::nullopt}};
    } else {
        weston = std::make_unique<testing::WestonDisplay>(RAVELTON_WESTON_MODULE, 640 * kScale + room, 480 * kScale + room,
                                                          desktop == Desktop::kXWayland);
        if (!weston->Ready()) {
            std::fprintf(stderr, "weston: %s\n", weston->Problem().c_str());
            return run;
        }
        environment = weston->ClientEnvironment();
        // XWayland starts at its first client; a desktop has it running long before.
        if (desktop == Desktop::kXWayland)
            testing::RunToEnd({"xdotool", "getmouselocation"}, {environment, "/dev/null", "/dev/null"}, 20s);
    }
    environment["SDL_AUDIODRIVER"] = "dummy";
    environment["SDL_VIDEODRIVER"] = std::nullopt;
    auto screen = [&] { return x ? x->Screen() : weston->Screen(); };

    const auto start = Clock::now();
    ChildProcess ravelton(
        {RAVELTON_BINARY, "--scale", std::to_string(kScale), "--clock", "1995-07-08 10:20:30", "--drive", "C:=" + directory},
        {environment, "/dev/null", "/dev/null"});
    for (auto end = start + 20s; Clock::now() < end && ravelton.Running(); std::this_thread::sleep_for(5ms)) {
        auto shown = screen();
        if (shown && Shows(*shown, about)) {
            run.frameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    if (run.frameMs < 0) return run;
    std::this_thread::sleep_for(1s);
    run.peakKb = bench::StatusKilobytes(ravelton.Pid(), "VmHWM");
    const auto before = CountsByThread(ravelton.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const ThreadCounts idle = CountsSince(before, CountsByThread(ravelton.Pid()));
    run.wakeUps = idle.switches;
    run.cpuPercent = 100 * static_cast<double>(idle.nanoseconds) / 1e9 / idleSeconds;
    for (const std::string& library : bench::LoadedLibraries(ravelton.Pid()))
        for (const char* name : {"libGL", "libEGL", "libLLVM", "_dri", "libgallium"})
            if (library.find(name) != std::string::npos) {
                run.libraries += " " + library;
                break;
            }
    ravelton.Signal(SIGTERM);
    ravelton.Wait(10s);
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const std::string directory = (std::filesystem::temp_directory_path() / "ravelton-bench-wayland").string();
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    auto config = ravelton::platform::MachineConfig::Default(directory);
    config.clock = ravelton::platform::ClockSetting{1995, 7, 8, 10, 20, 30};
    const auto about = bench::HeadlessPicture(config, "");

    int failed = 0;
    const struct {
        Desktop desktop;
        const char* name;
    } desktops[] = {{Desktop::kX, "X (Xvfb)"}, {Desktop::kXWayland, "XWayland"}, {Desktop::kWayland, "Wayland"}};
    std::printf("%-10s %12s %12s %16s %10s  %s\n", "desktop", "start (ms)", "peak (MiB)", "wake-ups / 10 s", "CPU (%)",
                "GL or LLVM loaded");
    for (const auto& d : desktops) {
        std::vector<double> frame, peak, wakeUps, cpu;
        std::string libraries;
        for (int i = 0; i < runs; ++i) {
            const Run run = Measure(d.desktop, about, directory, idleSeconds);
            if (run.frameMs < 0) {
                std::fprintf(stderr, "%s: no first frame\n", d.name);
                failed = 1;
                break;
            }
            frame.push_back(run.frameMs);
            peak.push_back(static_cast<double>(run.peakKb) / 1024);
            wakeUps.push_back(static_cast<double>(run.wakeUps) * 10 / idleSeconds);
            cpu.push_back(run.cpuPercent);
            libraries = run.libraries;
        }
        if (frame.empty()) continue;
        std::printf("%-10s %12.0f %12.1f %16.0f %10.3f %s\n", d.name, Median(frame), Median(peak), Median(wakeUps), Median(cpu),
                    libraries.empty() ? " none" : libraries.c_str());
    }
    std::printf("(medians of %d runs; idle on the About screen for %d s)\n", runs, idleSeconds);
    std::filesystem::remove_all(directory);
    return failed;
}
