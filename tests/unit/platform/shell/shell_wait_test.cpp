// The shell escape on real time, as in the window: while the shell and the user are idle the
// machine's wait sleeps; what the shell writes, and the shell's end, wake it without a key.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>

#include "platform/dos/machine_console.h"
#include "platform/machine/machine.h"
#include "platform/shell/host_shell.h"
#include "platform/shell/shell_session.h"
#include "tests/support/built_machine.h"

namespace ravelton::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

MicroTime Micros(Clock::duration d) { return std::chrono::duration_cast<std::chrono::microseconds>(d).count(); }

constexpr auto kIdleFrom = 1s;  // the first prompt is in by then
constexpr auto kTypeAt = 2s;    // the end of the idle second, when the line is typed
constexpr auto kGiveUpAt = 6s;  // EXIT is typed then, whatever the screen shows

// Sleeps as the window does, until what the program reads can change or the descriptor has
// something to read; types one line at kTypeAt, then EXIT once `shown` holds or at kGiveUpAt.
// It notes the waits that end in the idle second.
class RealTimeTypist final : public Frontend {
public:
    RealTimeTypist(std::string line, std::function<bool()> shown) : line_(std::move(line)), shown_(std::move(shown)) {}

    void Present(const FrameImage&) override {}
    std::optional<InputEvent> NextEvent(const WaitLimit& limit) override {
        for (;;) {
            // One key a wait, as a typist gives them: the key buffer holds only so many.
            if (!keys_.empty() && !gaveKey_) {
                InputEvent key{InputEvent::Kind::Key, keys_.front()};
                keys_.pop_front();
                gaveKey_ = true;
                return key;
            }
            if (std::exchange(gaveKey_, false)) return std::nullopt;
            const auto now = Clock::now() - start_;
            if (!typed && now >= kTypeAt) {
                Type(line_ + "\r");
                typed = Clock::now();
                continue;
            }
            if (typed && !shownAt && !gaveUp_ && (shown_() || now >= kGiveUpAt)) {
                if (now < kGiveUpAt) shownAt = Clock::now();
                gaveUp_ = true;
                Type("EXIT\r");
                continue;
            }
            const auto ourNext = !typed ? kTypeAt : gaveUp_ ? 1h : kGiveUpAt;
            const MicroTime left = std::min(limit.change, Micros(ourNext)) - Now();
            if (left > 0) {
                pollfd watched{limit.wakeFd, POLLIN, 0};
                ::poll(&watched, limit.wakeFd >= 0 ? 1 : 0, static_cast<int>((left + 999) / 1000));
            }
            const auto ended = Clock::now() - start_;
            if (ended >= kIdleFrom && ended < kTypeAt) ++idleWaits;
            return std::nullopt;
        }
    }
    MicroTime Now() override { return Micros(Clock::now() - start_); }
    void SpinWait(MicroTime, std::uint64_t) override {}
    void Tone(int) override {}
    void Bell() override {}

    int idleWaits = 0;
    std::optional<Clock::time_point> typed, shownAt;

private:
    void Type(const std::string& text) {
        for (unsigned char c : text) keys_.push_back(c == '\r' ? std::uint16_t{0x1C0D} : std::uint16_t{c});
    }

    std::string line_;
    std::function<bool()> shown_;
    std::deque<std::uint16_t> keys_;
    bool gaveKey_ = false;
    bool gaveUp_ = false;
    Clock::time_point start_ = Clock::now();
};

bool RowShows(Machine& machine, const std::string& text) {
    for (int row = 0; row < 25; ++row) {
        std::string shown;
        for (int column = 0; column < 80; ++column) {
            const auto cell = static_cast<std::uint32_t>(row * 80 + column);
            shown.push_back(static_cast<char>(machine.Mem().Read8(Vga::kTextBuffer + cell * 2)));
        }
        shown.erase(shown.find_last_not_of(' ') + 1);
        if (shown == text) return true;
    }
    return false;
}

struct WakeCase {
    const char* name;
    const char* typed;
    const char* row;  // the row that shows once the shell has answered; none: the session ends
};

void PrintTo(const WakeCase& c, std::ostream* out) { *out << c.name; }

class ShellWait : public ::testing::TestWithParam<WakeCase> {};

TEST_P(ShellWait, SleepsWhileIdleAndWakesForTheShellAlone) {
    const std::string directory = std::filesystem::temp_directory_path().string();
    Machine* machine = nullptr;
    const std::string row = GetParam().row;
    RealTimeTypist frontend(GetParam().typed, [&] { return !row.empty() && RowShows(*machine, row); });
    Trace trace;
    auto pcBuilt = ravelton::testing::BuiltMachine(MachineConfig::Default(directory), frontend, trace);
    Machine& pc = *pcBuilt;
    machine = &pc;
    auto started = HostShell::Start({"/bin/sh", directory, {"PATH=/usr/bin:/bin", "PS1=$ "}, 25, 80});
    ASSERT_TRUE(started) << started.error();

    MachineConsole console(pc);
    RunShellSession(console, **started);
    const auto ended = Clock::now();

    // A wait that woke each tick would end some 18 times in the idle second.
    EXPECT_LE(frontend.idleWaits, 2);
    ASSERT_TRUE(frontend.typed);
    const auto answered = row.empty() ? ended : frontend.shownAt.value_or(ended);
    EXPECT_LT(answered - *frontend.typed, 2s) << "the shell's answer waited for a key";
}

INSTANTIATE_TEST_SUITE_P(Table, ShellWait,
                         ::testing::Values(WakeCase{"ACommandsLateOutput", "sleep 0.5; echo la\"\"te", "late"},
                                           // The job keeps the terminal open and the shell says nothing as it goes: only
                                           // its end itself can wake the wait.
                                           WakeCase{"TheShellsEndWithAJobLeftRunning", "sleep 3 & sleep 0.5; exit", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelton::platform
