// What Ravelton costs the host while it waits, in a window with a sound output (SDL's file
// output into /dev/null, which keeps the pace of a sound card): wake-ups (context switches of
// every thread, the sound thread included) and CPU over a stretch of time in each screen that
// waits for the user, and in the System screen, whose clock runs, and at the prompt of the
// shell behind Cmd Line. Each screen gets a run of its own, checked to show what the headless
// run of the same input shows before it is timed (but the shell's, whose prompt is its own).
// Targets: at most 10 wake-ups and 0.05 % of a core in 60 s where nothing shown depends on
// time; at most 2 wake-ups a second beside a running clock.
//   window_idle_bench [SECONDS]   (60 when not given)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/window_watch.h"

using namespace std::chrono_literals;
namespace bench = ravelton::bench;
using bench::Click;
using bench::Key;
using bench::Step;

namespace {

struct Screen {
    const char* name;
    std::vector<Step> steps;
    bool clock = false;  // shows the running time: not compared, and held to the clock's target
    bool shell = false;  // the user's shell at its prompt: not compared
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const std::string directory = (std::filesystem::temp_directory_path() / "ravelton-bench-idle").string();
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    std::ofstream(directory + "/data.bin") << std::string(5000, 'x');
    std::string help;
    for (int line = 1; line <= 60; ++line) help += "Line " + std::to_string(line) + " of the help text.\r\n";
    std::ofstream(directory + "/ravelton.doc") << help;

    const Step pastAbout = Click(600, 400);
    const Screen screens[] = {
        {"About screen", {}, false},
        {"main loop", {pastAbout}},
        {"menu", {pastAbout, Key("F1", "F1")}},
        {"file chooser", {pastAbout, Key("f", "f")}},
        {"file editor", {pastAbout, Key("f", "f"), Key("Return", "Enter")}},
        {"alert (insert a disk)", {pastAbout, Key("d", "d"), Key("a", "a")}},
        {"help viewer", {pastAbout, Key("h", "h")}},
        {"System screen with its clock", {pastAbout, Key("y", "y")}, true},
        {"shell (Cmd Line) at its prompt", {pastAbout, Key("c", "c")}, false, true},
    };
    int failed = 0;
    for (const Screen& screen : screens) {
        // A plain shell behind Cmd Line: its start reads none of the user's own files.
        bench::WindowSession session(
            {directory, {}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "/dev/null"}, {"SHELL", "/bin/sh"}}});
        if (!session.Problem().empty()) {
            std::fprintf(stderr, "idle: %s\n", session.Problem().c_str());
            return 1;
        }
        // The About screen is timed once its chirp is over; the others once they are shown.
        if (!session.Do(screen.steps, !screen.clock && !screen.shell)) {
            std::fprintf(stderr, "idle: the window did not show the %s\n", screen.name);
            failed = 1;
            continue;
        }
        std::this_thread::sleep_for(screen.steps.empty() ? 2s : 1s);
        const auto before = bench::CountersOf(session.Pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const auto after = bench::CountersOf(session.Pid());
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!before || !after || !session.Running()) {
            std::fprintf(stderr, "idle: Ravelton ended in the %s\n", screen.name);
            failed = 1;
            continue;
        }
        const long long wakeUps = after->contextSwitches - before->contextSwitches;
        const double cpu = after->cpuSeconds - before->cpuSeconds;
        std::printf("%-30s %6lld wake-ups in %.0f s (%6.2f a second), %.4f%% of a core, %d threads%s\n", screen.name, wakeUps,
                    wall, static_cast<double>(wakeUps) / wall, 100 * cpu / wall, after->threads,
                    screen.clock ? "  (target: at most 2 a second)" : "");
    }
    // A key whose button flashes for 3-4 ticks before its command: the flash waits on the tick
    // counter, which should cost a wake-up a tick, not one a millisecond.
    {
        bench::WindowSession session({directory, {}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "/dev/null"}}});
        const std::vector<Step> editor{pastAbout, Key("f", "f"), Key("Return", "Enter")};
        if (!session.Problem().empty() || !session.Do(editor)) {
            std::fprintf(stderr, "idle: the window did not show the file editor\n");
            return 1;
        }
        constexpr int kKeys = 10;
        long long wakeUps = 0;
        double cpu = 0;
        for (int k = 0; k < kKeys; ++k) {
            std::this_thread::sleep_for(500ms);
            const auto before = bench::CountersOf(session.Pid());
            // PgDn and PgUp in turn, so that every key moves and flashes.
            if (!session.Do({k % 2 ? Key("Prior", "PgUp") : Key("Next", "PgDn")}) || !before) {
                std::fprintf(stderr, "idle: the window did not show the page after a flashed key\n");
                return 1;
            }
            std::this_thread::sleep_for(500ms);
            const auto after = bench::CountersOf(session.Pid());
            if (!after) return 1;
            wakeUps += after->contextSwitches - before->contextSwitches;
            cpu += after->cpuSeconds - before->cpuSeconds;
        }
        std::printf("%-30s %6.1f wake-ups and %.2f ms of CPU a key  (target: at most 8 wake-ups)\n", "flashed key (file editor)",
                    static_cast<double>(wakeUps) / kKeys, 1000 * cpu / kKeys);
    }
    std::printf("targets: at most 10 wake-ups in 60 s and 0.05%% of a core where nothing shown depends on time\n");
    std::filesystem::remove_all(directory);
    return failed;
}
