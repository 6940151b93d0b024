// Start-up in a window on a virtual X display: from the moment the process is started to the
// first window mapped on the screen that shows the program's first frame (the About screen),
// read straight from the server's frame buffer. Also: how many windows were created, mapped
// and destroyed on the way, which helper processes start-up ran (under strace, when present),
// and what it loaded. Target: the frame within 40 ms; one window; no helper process.
//   window_startup_bench [RUNS]   (10 when not given; RAVELTON=path times another binary)
// RAVELTON_BASELINE=path times that binary too, in the same run, its starts taking turns with
// the other's, and says how far the two medians are apart: a change compared on one machine in
// one state.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/window_watch.h"
#include "tests/support/child_process.h"
#include "tests/support/xvfb_display.h"

// Last: its macros (None, Status) would spoil the headers above.
#include <X11/Xlib.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ravelton::testing::ChildProcess;
using ravelton::testing::XvfbDisplay;
namespace bench = ravelton::bench;

namespace {

constexpr const char* kClock = "1995-07-08 10:20:30";

struct StartUp {
    double mappedMs = -1, frameMs = -1;
    int created = 0, mapped = 0, destroyed = 0;
    std::vector<std::string> libraries;
    long long rssKb = -1;
};

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The binary built with the benchmark, or another one to compare (RAVELTON=path).
std::string Binary() {
    const char* other = std::getenv("RAVELTON");
    return other && *other ? other : RAVELTON_BINARY;
}

// The binary to compare with, when one is named (RAVELTON_BASELINE=path).
std::optional<std::string> Baseline() {
    const char* baseline = std::getenv("RAVELTON_BASELINE");
    return baseline && *baseline ? std::optional<std::string>(baseline) : std::nullopt;
}

std::vector<std::string> Command(const std::string& binary, const std::string& directory) {
    return {binary, "--clock", kClock, "--drive", "C:=" + directory};
}

ChildProcess::Options Environment(const XvfbDisplay& display) {
    return {{{"DISPLAY", display.Name()}, {"WAYLAND_DISPLAY", std::nullopt}}, "/dev/null", "/dev/null"};
}

StartUp StartOnce(const XvfbDisplay& display, Display* x, const bench::MappedScreen& screen,
                  const std::vector<std::uint32_t>& about, const std::string& binary, const std::string& directory) {
    StartUp result;
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, True);
    const auto start = Clock::now();
    ChildProcess ravelton(Command(binary, directory), Environment(display));
    Window window = 0;
    int left = 0, top = 0, scale = 0;
    std::set<Window> mappedWindows;
    auto drain = [&] {
        while (XPending(x)) {
            XEvent event;
            XNextEvent(x, &event);
            if (event.type == CreateNotify) ++result.created;
            if (event.type == DestroyNotify) {
                ++result.destroyed;
                if (event.xdestroywindow.window == window) window = 0;
            }
            if (event.type == MapNotify) {
                ++result.mapped;
                mappedWindows.insert(event.xmap.window);
                if (result.mappedMs < 0) result.mappedMs = Since(start);
                // A window already gone again has no attributes; the next one mapped is watched.
                XWindowAttributes attributes;
                Window child = 0;
                if (XGetWindowAttributes(x, event.xmap.window, &attributes) &&
                    XTranslateCoordinates(x, event.xmap.window, DefaultRootWindow(x), 0, 0, &left, &top, &child)) {
                    window = event.xmap.window;
                    scale = attributes.width / 640;
                }
            }
        }
    };
    const auto end = start + 10s;
    while (Clock::now() < end && ravelton.Running()) {
        drain();
        // A glance at every 97th pixel, then the whole picture: the watch must not take the
        // processor from the program it times.
        if (window && scale > 0 && screen.Differences(about, left, top, scale, 97) == 0 &&
            screen.Differences(about, left, top, scale) == 0) {
            result.frameMs = Since(start);
            break;
        }
        std::this_thread::sleep_for(250us);
    }
    // Anything destroyed or mapped again just after the frame counts too.
    for (auto settle = Clock::now() + 300ms; Clock::now() < settle;) {
        drain();
        std::this_thread::sleep_for(5ms);
    }
    result.libraries = bench::LoadedLibraries(ravelton.Pid());
    result.rssKb = bench::StatusKilobytes(ravelton.Pid(), "VmHWM");
    ravelton.Signal(SIGTERM);
    ravelton.Wait(10s);
    XSelectInput(x, DefaultRootWindow(x), NoEventMask);
    XSync(x, True);
    // The server takes a while to clean up after a client; the next start finds it idle, as a
    // user's start does.
    std::this_thread::sleep_for(1s);
    return result;
}

// The processes a start-up runs besides itself, from an strace of its process calls.
std::vector<std::string> HelperProcesses(const XvfbDisplay& display, const std::string& directory) {
    const std::string log = (std::filesystem::temp_directory_path() / "ravelton-startup-strace.txt").string();
    std::vector<std::string> argv{"strace", "-f", "-qq", "-e", "trace=execve", "-o", log};
    for (const std::string& word : Command(Binary(), directory)) argv.push_back(word);
    {
        ChildProcess traced(argv, Environment(display));
        std::this_thread::sleep_for(2s);
        traced.Signal(SIGTERM);
        traced.Wait(10s);
    }
    std::set<std::string> programs;
    std::ifstream in(log);
    bool first = true;
    for (std::string line; std::getline(in, line);) {
        auto call = line.find("execve(\"");
        if (call == std::string::npos) continue;
        if (first) {  // the program itself
            first = false;
            continue;
        }
        auto name = line.substr(call + 8);
        programs.insert(std::filesystem::path(name.substr(0, name.find('"'))).filename().string());
    }
    std::filesystem::remove(log);
    if (first) return {"(strace could not run: not checked)"};
    return {programs.begin(), programs.end()};
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // A desktop of 1920x1080, where the window gets the scale of 2.
    XvfbDisplay display(1920, 1080);
    if (!display.Ready()) {
        std::fprintf(stderr, "start-up: Xvfb cannot start here: %s\n", display.Problem().c_str());
        return 1;
    }
    Display* x = XOpenDisplay(display.Name().c_str());
    // The windows watched are another program's: one may be gone by the time it is asked about.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    bench::MappedScreen screen(display.FrameBufferFile());
    if (!x || !screen.Ready()) {
        std::fprintf(stderr, "start-up: cannot watch the display\n");
        return 1;
    }
    const std::string directory = (std::filesystem::temp_directory_path() / "ravelton-bench-startup").string();
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    ravelton::platform::MachineConfig config = ravelton::platform::MachineConfig::Default(directory);
    config.clock = ravelton::platform::ClockSetting{1995, 7, 8, 10, 20, 30};
    const std::vector<std::uint32_t> about = bench::HeadlessPicture(config, "wait 2\n");

    std::vector<double> mapped, frames, baselineFrames;
    StartUp last;
    bool extraWindows = false;
    const auto baseline = Baseline();
    for (int i = 0; i < runs; ++i) {
        // With a binary to compare with, each takes the first start of a round in turn.
        for (int turn = 0; turn < (baseline ? 2 : 1); ++turn) {
            const bool tested = !baseline || (turn == 0) == (i % 2 == 0);
            const StartUp once = StartOnce(display, x, screen, about, tested ? Binary() : *baseline, directory);
            if (once.frameMs < 0) {
                std::fprintf(stderr, "start-up: run %d of %s never showed the About frame\n", i + 1,
                             tested ? Binary().c_str() : baseline->c_str());
                return 1;
            }
            if (!tested) {
                baselineFrames.push_back(once.frameMs);
                std::printf("  run %2d: baseline's About frame at %6.1f ms\n", i + 1, once.frameMs);
                continue;
            }
            last = once;
            mapped.push_back(last.mappedMs);
            frames.push_back(last.frameMs);
            extraWindows = extraWindows || last.mapped != 1 || last.destroyed != 0;
            std::printf("  run %2d: mapped at %6.1f ms, About frame at %6.1f ms; windows created %d, mapped %d, destroyed %d\n",
                        i + 1, last.mappedMs, last.frameMs, last.created, last.mapped, last.destroyed);
        }
    }
    std::sort(mapped.begin(), mapped.end());
    std::sort(frames.begin(), frames.end());
    const auto median = [](const std::vector<double>& v) { return v[v.size() / 2]; };
    std::printf("start to mapped window: median %.1f ms (min %.1f, max %.1f)\n", median(mapped), mapped.front(), mapped.back());
    std::printf("start to the About frame in the window: median %.1f ms (min %.1f, max %.1f; target at most 40 ms)\n",
                median(frames), frames.front(), frames.back());
    if (baseline) {
        std::sort(baselineFrames.begin(), baselineFrames.end());
        std::printf(
            "the baseline's About frame: median %.1f ms (min %.1f, max %.1f); this binary's median differs from it by %+.1f %%\n",
            median(baselineFrames), baselineFrames.front(), baselineFrames.back(),
            100.0 * (median(frames) - median(baselineFrames)) / median(baselineFrames));
    }
    std::printf("windows: %s\n",
                extraWindows ? "more than one mapped, or one destroyed, on the way" : "one, mapped once, none destroyed");

    // What the binary is linked with comes in before main (SDL's own links bring sound and
    // D-Bus libraries); what start-up loads beyond that is its own choice.
    std::set<std::string> linked;
    std::istringstream ldd(ravelton::testing::RunToEnd({"ldd", Binary()}, {}).output);
    for (std::string line; std::getline(ldd, line);) {
        // "name => /path (address)", or "/path (address)" for the loader itself
        auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        std::string path = line.substr(slash, line.find(" (", slash) - slash);
        std::error_code ec;
        linked.insert(std::filesystem::canonical(path, ec).filename().string());
    }
    std::string beyond;
    for (const std::string& library : last.libraries)
        if (!linked.contains(library)) beyond += " " + library;
    std::printf("shared objects: %zu; loaded beyond the binary's links:%s\n", last.libraries.size(),
                beyond.empty() ? " none" : beyond.c_str());
    std::printf("peak resident at the About frame: %.1f MiB\n", static_cast<double>(last.rssKb) / 1024);
    std::string helpers;
    for (const std::string& program : HelperProcesses(display, directory)) helpers += " " + program;
    std::printf("helper processes run by start-up:%s\n", helpers.empty() ? " none" : helpers.c_str());
    XCloseDisplay(x);
    std::filesystem::remove_all(directory);
    return 0;
}
