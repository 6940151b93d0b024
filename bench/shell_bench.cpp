// Start-up to the first idle poll, and menu open/close cycles, headless.
// Targets: start-up under 50 ms; one menu cycle under 1 ms.
#include <chrono>
#include <cstdio>
#include <string>
#include "bench/scripted_run.h"

#include "app/program.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "tests/support/built_machine.h"

using namespace ravelton;
using Clock = std::chrono::steady_clock;

namespace {

// Ends the run at the program's first wait for input.
class FirstPoll final : public platform::Frontend {
public:
    void Present(const platform::FrameImage&) override {}
    std::optional<platform::InputEvent> NextEvent(const platform::WaitLimit&) override { throw platform::ScriptExhausted{}; }
    platform::MicroTime Now() override { return now_; }
    void SpinWait(platform::MicroTime until, std::uint64_t) override { now_ = std::max(now_, until); }
    void Tone(int) override {}
    void Bell() override {}

private:
    platform::MicroTime now_ = 0;
};

double StartUpMilliseconds() {
    FirstPoll frontend;
    platform::Trace trace;
    auto start = Clock::now();
    auto machineBuilt = ravelton::testing::BuiltMachine(platform::MachineConfig::Default("/tmp"), frontend, trace);
    platform::Machine& machine = *machineBuilt;
    try {
        Program(machine).Run();
    } catch (const platform::ScriptExhausted&) {}
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
    double best = 1e9;
    for (int i = 0; i < 20; ++i) best = std::min(best, StartUpMilliseconds());
    std::printf("start-up to the first idle poll: %.3f ms (best of 20; target < 50 ms)\n", best);

    constexpr int kCycles = 1000;
    std::string base = "click 600 400\nkey q\n";
    std::string cycles = "click 600 400\n";
    for (int i = 0; i < kCycles; ++i) cycles += "key F1\nkey Esc\n";
    cycles += "key q\n";
    double without = bench::ScriptMilliseconds(platform::MachineConfig::Default("/tmp"), base);
    double with = bench::ScriptMilliseconds(platform::MachineConfig::Default("/tmp"), cycles);
    std::printf("menu open/close cycle: %.4f ms each over %d cycles (target < 1 ms)\n", (with - without) / kCycles, kCycles);
    return 0;
}
