// A session on real time, where input arrives in bursts and while the program is busy, recorded
// where the machine takes it and replayed headless: the replay takes every group at the same step
// and time, and so ends on the same picture after the same trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <sstream>

#include "app/program.h"
#include "platform/devices/pc_keys.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/frontend/headless/script_recorder.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "tests/support/built_machine.h"

namespace ravelton::testing {
namespace {

using platform::InputEvent;
using platform::MicroTime;

// Input as a window gets it: each burst arrives at its moment, however busy the program is, and
// is all taken at the next wait; the host wakes a little late, as a real one does.
class Bursts final : public platform::Frontend {
public:
    struct Burst {
        MicroTime at;
        std::vector<InputEvent> events;
    };
    explicit Bursts(std::deque<Burst> bursts) : bursts_(std::move(bursts)) {}

    void Present(const platform::FrameImage& image) override {
        width_ = image.width;
        picture_.assign(image.pixels.begin(), image.pixels.end());
    }
    std::optional<InputEvent> NextEvent(const platform::WaitLimit& limit) override {
        if (queued_.empty()) {
            // The session ends at the wait after its last input.
            if (bursts_.empty() && limit.step == takenAtStep_) return std::nullopt;
            if (bursts_.empty()) throw platform::ScriptExhausted{};
            if (bursts_.front().at > limit.change) {
                now_ = std::max(now_, limit.change + kLate);
                return std::nullopt;
            }
            now_ = std::max(now_, bursts_.front().at);
            for (const InputEvent& event : bursts_.front().events) queued_.push_back(event);
            // Bursts that arrived while the program was busy are taken at one wait together.
            if (taken.empty() || taken.back() != now_) taken.push_back(now_);
            takenAtStep_ = limit.step;
            bursts_.pop_front();
        }
        InputEvent event = queued_.front();
        queued_.pop_front();
        return event;
    }
    MicroTime Now() override { return now_; }
    void SpinWait(MicroTime until, std::uint64_t) override { now_ = std::max(now_, until + kLate); }
    void Tone(int) override {}
    void Bell() override {}

    std::vector<MicroTime> taken;  // the moments bursts were taken
    std::vector<std::uint32_t> picture_;
    int width_ = 0;

private:
    static constexpr MicroTime kLate = 700;
    std::deque<Burst> bursts_;
    std::deque<InputEvent> queued_;
    std::uint64_t takenAtStep_ = 0;
    MicroTime now_ = 0;
};

InputEvent Key(platform::PcKey key) { return {InputEvent::Kind::Key, platform::BiosKeyWord(key, {}).value_or(0)}; }
InputEvent Click(InputEvent::Kind kind, int x, int y) { return {kind, 0, 0, x, y, 0}; }

struct Outcome {
    std::vector<std::string> trace;
    std::vector<std::uint32_t> picture;
};

// host: the window's clock on the host's time; none for the replay, which has the recording's.
Outcome RunProgram(platform::Frontend& frontend, platform::InputLog* log, platform::HostClock host = {}) {
    auto config = platform::MachineConfig::Default(std::filesystem::temp_directory_path().string());
    config.clock = platform::ClockSetting{1995, 7, 8, 10, 20, 30};
    config.hostClock = std::move(host);
    std::ostringstream out;
    platform::Trace trace(&out);
    auto machineBuilt = ravelton::testing::BuiltMachine(config, frontend, trace);
    platform::Machine& machine = *machineBuilt;
    machine.RecordInputTo(log);
    try {
        Program(machine).Run();
    } catch (const platform::ScriptExhausted&) {
        machine.PresentNow();
    }
    Outcome run;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) run.trace.push_back(line);
    return run;
}

// The recording replayed headless: the same trace and the same last picture as the session.
void ExpectTheReplayIsTheSession(const std::vector<platform::ScriptLine>& recording, const Outcome& live) {
    platform::HeadlessFrontend replay(recording);
    Outcome again = RunProgram(replay, nullptr);
    EXPECT_EQ(again.trace, live.trace);
    EXPECT_TRUE(replay.Picture() == live.picture) << "the replay ends on another picture";
}

TEST(Replay, BurstsAndInputWhileBusyReplayToTheSameRun) {
    using K = platform::PcKey;
    using Kind = InputEvent::Kind;
    std::vector<InputEvent> heldDown(25, Key(K::Down));  // a held key: more than the buffer holds
    Bursts window({
        {500'000, {Click(Kind::MouseMove, 600, 400), Click(Kind::MouseDown, 600, 400), Click(Kind::MouseUp, 600, 400)}},
        {900'000, {Key(K::M)}},
        {1'400'000, heldDown},
        // PgDn flashes its button for a few ticks: a click on the PgUp button comes meanwhile.
        {2'000'000, {Key(K::PageDown)}},
        {2'060'000, {Click(Kind::MouseMove, 40, 440), Click(Kind::MouseDown, 40, 440), Click(Kind::MouseUp, 40, 440)}},
        {2'800'000, {Key(K::Esc), Key(K::Y)}},
        // The System screen's clock runs for three seconds.
        {6'000'000, {Click(Kind::MouseMove, 300, 300)}},
    });
    std::ostringstream recorded;
    platform::ScriptRecorder recorder(recorded);
    Outcome live = RunProgram(window, &recorder);
    live.picture = window.picture_;
    EXPECT_LT(window.taken.size(), 7u) << "the click during the flash is taken with the key";
    EXPECT_NE(std::find(live.trace.begin(), live.trace.end(), "beep"), live.trace.end()) << "the full buffer beeps";

    // Every group is named at the time it was taken.
    const std::string script = recorded.str();
    std::vector<MicroTime> atTimes;
    auto parsed = platform::ParseScript(script);
    ASSERT_TRUE(parsed.has_value()) << script;
    const auto& lines = parsed.value();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].kind == platform::ScriptLine::Kind::At && lines[i + 1].kind != platform::ScriptLine::Kind::At)
            atTimes.push_back(lines[i].micros);
    EXPECT_EQ(atTimes, window.taken) << script;
    EXPECT_NE(script.find("refused key Down"), std::string::npos) << script;

    ExpectTheReplayIsTheSession(lines, live);
}

TEST(Replay, AHostClockSetWhileTheClockRunsIsRecordedAndReplayed) {
    using Kind = InputEvent::Kind;
    Bursts window({
        {500'000, {Click(Kind::MouseMove, 600, 400), Click(Kind::MouseDown, 600, 400), Click(Kind::MouseUp, 600, 400)}},
        {900'000, {Key(platform::PcKey::Y)}},
        {6'000'000, {Click(Kind::MouseMove, 300, 300)}},
    });
    // The host's clock, on 1995-07-08 10:20:30 at the start, is set an hour on after 3 s.
    const std::int64_t start = (platform::DaysFromCivil(1995, 7, 8) * 86400 + 10 * 3600 + 20 * 60 + 30) * 1'000'000LL;
    auto host = [&window, start] {
        const MicroTime now = window.Now();
        return platform::HostTime{start + now + (now >= 3'000'000 ? 3'600'000'000LL : 0), 0};
    };
    std::ostringstream recorded;
    platform::ScriptRecorder recorder(recorded);
    Outcome live = RunProgram(window, &recorder, host);
    live.picture = window.picture_;
    EXPECT_NE(recorded.str().find("\nclock 1995-07-08 11:20:3"), std::string::npos) << recorded.str();

    auto parsed = platform::ParseScript(recorded.str());
    ASSERT_TRUE(parsed.has_value()) << recorded.str();
    ExpectTheReplayIsTheSession(parsed.value(), live);
}

}  // namespace
}  // namespace ravelton::testing
