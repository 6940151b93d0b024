// Time from a key injected into the X server to the frame that shows its effect: F1 opens the
// menu, Esc closes it, again and again. Target: under 5 ms median.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "app/program.h"
#include "bench/xtest_typist.h"
#include "platform/frontend/sdl/sdl_frontend.h"
#include "platform/frontend/sdl/sdl_leak_check.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "tests/support/built_machine.h"
#include "tests/support/xvfb_display.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace platform = ravelton::platform;

namespace {

// The window front-end, noting when each frame has been handed to the display.
class TimedFrontend final : public platform::Frontend {
public:
    explicit TimedFrontend(platform::Frontend& inner) : inner_(inner) {}
    void Present(const platform::FrameImage& image) override {
        inner_.Present(image);
        std::lock_guard lock(mutex_);
        presented_.push_back(Clock::now());
    }
    std::optional<platform::InputEvent> NextEvent(const platform::WaitLimit& limit) override { return inner_.NextEvent(limit); }
    platform::MicroTime Now() override { return inner_.Now(); }
    void SpinWait(platform::MicroTime until, std::uint64_t step) override { inner_.SpinWait(until, step); }
    void Tone(int hz) override { inner_.Tone(hz); }
    void Bell() override { inner_.Bell(); }
    std::vector<Clock::time_point> Presented() {
        std::lock_guard lock(mutex_);
        return presented_;
    }

private:
    platform::Frontend& inner_;
    std::mutex mutex_;
    std::vector<Clock::time_point> presented_;
};

}  // namespace

int main() {
    constexpr int kRounds = 200;
    ravelton::testing::XvfbDisplay display(800, 600);
    if (!display.Ready()) {
        std::fprintf(stderr, "key latency: Xvfb cannot start here: %s\n", display.Problem().c_str());
        return 1;
    }
    setenv("DISPLAY", display.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "key latency: %s\n", SDL_GetError());
        return 1;
    }
    auto window = platform::SdlFrontend::Open("Ravelton latency", 1);
    if (!window) {
        std::fprintf(stderr, "key latency: %s\n", window.error().c_str());
        return 1;
    }
    TimedFrontend frontend(**window);
    platform::MachineConfig config = platform::MachineConfig::Default(std::filesystem::temp_directory_path().string());
    platform::Trace trace;
    auto machineBuilt = ravelton::testing::BuiltMachine(config, frontend, trace);
    platform::Machine& machine = *machineBuilt;

    platform::Expected<std::vector<Clock::time_point>, std::string> sent;
    std::thread typist([&] { sent = ravelton::bench::TypeMenuKeys(display.Name(), kRounds); });
    int exitCode = -1;
    try {
        ravelton::Program(machine).Run();
    } catch (const platform::ProgramTerminated& end) {
        exitCode = end.exitCode;
    }
    typist.join();
    if (!sent) {
        std::fprintf(stderr, "key latency: %s\n", sent.error().c_str());
        return 1;
    }

    const std::vector<Clock::time_point> presented = frontend.Presented();
    std::vector<double> latencies;
    for (Clock::time_point key : *sent) {
        auto frame = std::upper_bound(presented.begin(), presented.end(), key);
        if (frame != presented.end()) latencies.push_back(std::chrono::duration<double, std::milli>(*frame - key).count());
    }
    if (latencies.empty()) {
        std::fprintf(stderr, "key latency: no frame followed any key\n");
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double share) { return latencies[static_cast<std::size_t>(share * (latencies.size() - 1))]; };
    std::printf("key to presented frame over %zu keys: median %.2f ms, 90%% %.2f ms, max %.2f ms (target: median under 5 ms)\n",
                latencies.size(), at(0.5), at(0.9), latencies.back());
    std::printf("  program ended with exit code %d\n", exitCode);
    window->reset();
    platform::CheckLeaksBeforeSdlQuit();
    SDL_Quit();
    return 0;
}
