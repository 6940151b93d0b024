// The machine's clock on the host's time, as the window runs it: every read is the host's local
// time then, to the microsecond, through jumps of the host's clock and changes of its zone, with
// the program's own setting kept; on machine time (--clock, headless) it starts where it is told,
// to the microsecond too. The launcher takes the host's time once, for the machine and for the
// recording's replay line alike.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/devices/clock.h"
#include "platform/devices/host_clock.h"
#include "platform/frontend/launcher/launcher.h"
#include "tests/fixtures/disk_images.h"

namespace ravelton::platform {
namespace {

constexpr std::int64_t kSecond = 1'000'000, kHour = 3600 * kSecond;

std::string Shown(const DateTime& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d", t.year, t.month, t.day, t.hour, t.minute, t.second,
                  t.hundredths);
    return text;
}

// A host whose clock and zone the test sets, and a machine whose time it moves on.
struct FakeHost {
    // 2027-01-02 12:07:27.883 UTC, in a zone on UTC.
    HostTime now{(DaysFromCivil(2027, 1, 2) * 86400 + 12 * 3600 + 7 * 60 + 27) * kSecond + 883'000, 0};
    MicroTime machine = 5 * kSecond;  // the machine started a while ago

    void Pass(std::int64_t micros) { now.utcMicros += micros, machine += micros; }
    // As the machine makes it: started at the host's local time then.
    Clock HostClocked() {
        return Clock([this] { return machine; }, ClockSettingAt(now.LocalMicros() - machine), [this] { return now; });
    }
};

TEST(HostClock, TheHostsLocalTimeIsFollowedAtEachWaitThroughJumpsAndZoneChanges) {
    FakeHost host;
    Clock clock = host.HostClocked();
    const struct {
        const char* name;
        std::int64_t passes;  // on both the host and the machine
        std::int64_t jump;    // the host's clock set on (back when negative)
        std::int32_t offset;  // the zone's, from then on
        const char* shown;
    } steps[] = {
        {"at the start, not cut to the second", 0, 0, 0, "2027-01-02 12:07:27.88"},
        {"just before the host's second", 116'999, 0, 0, "2027-01-02 12:07:27.99"},
        {"at the host's second", 1, 0, 0, "2027-01-02 12:07:28.00"},
        {"the host's clock set an hour on", 0, kHour, 0, "2027-01-02 13:07:28.00"},
        {"and back again", 250'000, -kHour, 0, "2027-01-02 12:07:28.25"},
        {"summer time begins", 0, 0, 3600, "2027-01-02 13:07:28.25"},
        {"a zone that is still on yesterday", 0, 0, -13 * 3600, "2027-01-01 23:07:28.25"},
    };
    for (const auto& s : steps) {
        const bool changed = s.jump != 0 || s.offset != host.now.utcOffsetSeconds;
        host.Pass(s.passes);
        host.now.utcMicros += s.jump;
        host.now.utcOffsetSeconds = s.offset;
        // Between waits the clock runs on: a change of the host's is seen at the next wait.
        EXPECT_EQ(clock.FollowHost(host.machine).has_value(), changed) << s.name;
        EXPECT_EQ(Shown(clock.Now()), s.shown) << s.name;
        constexpr std::int64_t kDay = 24 * kHour;
        const auto ofDay = static_cast<double>((host.now.LocalMicros() % kDay + kDay) % kDay);
        EXPECT_EQ(clock.TicksSinceMidnight(), static_cast<std::uint32_t>(ofDay * Clock::kTicksPerSecond / 1e6)) << s.name;
    }
}

TEST(HostClock, TheWaitsSleepToTheHostsNextTickSecondAndMinute) {
    FakeHost host;
    Clock clock = host.HostClocked();
    host.now.utcMicros += 30 * 60 * kSecond;  // set on: 12:37:27.883
    EXPECT_EQ(Shown(clock.Now()), "2027-01-02 12:07:27.88") << "not yet followed";
    ASSERT_TRUE(clock.FollowHost(host.machine));
    EXPECT_EQ(clock.NextSecondTime(), host.machine + 117'000);
    // A date shown is looked at again at the host's next minute, so a change of its clock or
    // zone meanwhile shows within a minute.
    EXPECT_EQ(clock.NextDayTime(), host.machine + 32 * kSecond + 117'000);
    const std::uint32_t ticks = clock.TicksSinceMidnight();
    const MicroTime nextTick = clock.NextTickTime();
    ASSERT_GT(nextTick, host.machine);
    ASSERT_LE(nextTick, host.machine + 55'000);
    host.Pass(nextTick - host.machine - 1);
    EXPECT_EQ(clock.TicksSinceMidnight(), ticks) << "just before the tick";
    host.Pass(1);
    EXPECT_EQ(clock.TicksSinceMidnight(), ticks + 1) << "at the tick";
}

TEST(HostClock, TheProgramsSettingOfTheTickCounterIsKeptThroughAJump) {
    FakeHost host;
    Clock clock = host.HostClocked();
    clock.SetTicks(0);
    EXPECT_EQ(clock.TicksSinceMidnight(), 0u);
    host.Pass(kSecond);
    EXPECT_EQ(clock.TicksSinceMidnight(), 18u);
    host.now.utcMicros += kHour;
    clock.FollowHost(host.machine);
    EXPECT_EQ(clock.TicksSinceMidnight(), static_cast<std::uint32_t>(3601 * Clock::kTicksPerSecond));
    EXPECT_EQ(Shown(clock.Now()), "2027-01-02 01:00:01.00");
}

TEST(MachineTimeClock, StartsAtItsFractionOfASecondAndIgnoresTheHost) {
    MicroTime machine = 0;
    Clock clock([&machine] { return machine; }, ClockSetting{2027, 1, 2, 12, 7, 27, 883'000});
    EXPECT_EQ(Shown(clock.Now()), "2027-01-02 12:07:27.88");
    EXPECT_EQ(clock.NextSecondTime(), 117'000);
    machine = 117'000;
    EXPECT_EQ(Shown(clock.Now()), "2027-01-02 12:07:28.00");
    EXPECT_EQ(clock.NextDayTime(), (11 * 3600 + 52 * 60 + 32) * kSecond + machine);
    EXPECT_EQ(ClockText(ClockSettingAt(FakeHost{}.now.LocalMicros())), "2027-01-02 12:07:27.883000");
}

// The program reads the host's time through DOS: the machine gives its clock the host clock of
// its configuration.
TEST(HostClock, TheMachineReadsItThroughDos) {
    FakeHost host;
    MachineConfig config = testing::BareConfig();
    config.hostClock = [&host] { return host.now; };
    config.clock.reset();  // it starts at the host's time, as the launcher has it
    testing::TestMachine machine(config);
    auto time = [&machine] {
        Registers regs;
        regs.setAh(0x2C);
        machine->Interrupt(0x21, regs);
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", regs.ch(), regs.cl(), regs.dh(), regs.dl());
        return std::string(text);
    };
    EXPECT_EQ(time(), "12:07:27.88");
    // The host's clock is followed where the machine waits.
    host.now.utcMicros += kHour + 117'000;
    machine->WaitPoint();
    EXPECT_EQ(time(), "13:07:28.00");
    host.now.utcOffsetSeconds = -3600;
    machine->WaitPoint();
    EXPECT_EQ(time(), "12:07:28.00");
}

// The host's zone file replaced while the program runs is followed at the next read. The files
// are put over /etc/localtime in a mount namespace of a child, which nothing else sees.
TEST(HostClock, FollowsTheZoneFileChangedWhileItRuns) {
    const std::string east = "/usr/share/zoneinfo/Asia/Kolkata", west = "/usr/share/zoneinfo/Etc/GMT+5";
    if (!std::filesystem::exists(east) || !std::filesystem::exists(west) || !std::filesystem::exists("/etc/localtime"))
        GTEST_SKIP() << "no zone files here";
    std::optional<std::string> report = testing::InChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("skip no mount namespace");
        unsetenv("TZ");  // the zone file, not a zone named for this process alone
        std::ostringstream out;
        for (const std::string& zone : {east, west}) {
            if (::mount(zone.c_str(), "/etc/localtime", nullptr, MS_BIND, nullptr) != 0) return std::string("skip no bind mount");
            out << ReadHostClock().utcOffsetSeconds << ' ';
        }
        return out.str();
    });
    ASSERT_TRUE(report);
    if (report->starts_with("skip ")) GTEST_SKIP() << report->substr(5);
    EXPECT_EQ(*report, "19800 -18000 ");
}

// The window's run as the launcher hands it over, and the recording's first lines.
struct Handed {
    std::optional<ClockSetting> clock;
    bool hostClock = false;
    std::chrono::steady_clock::time_point start;
    std::string replayLine;
};
Handed LaunchWindow(std::vector<std::string> arguments) {
    const std::string record = (std::filesystem::temp_directory_path() / ("ravelton-clock-" + std::to_string(getpid()))).string();
    arguments.insert(arguments.end(), {"--record", record});
    Handed handed;
    const auto window = [&handed](const WindowRun& run, const ProgramEntry&) {
        handed.clock = run.config.clock;
        handed.hostClock = static_cast<bool>(run.config.hostClock);
        handed.start = run.start;
        return 0;
    };
    const int code = Launch(
        arguments, {"Ravelton v2.7", "test"}, [](Pc&) {}, window);
    EXPECT_EQ(code, 0);
    std::ifstream in(record);
    std::getline(in, handed.replayLine);
    std::getline(in, handed.replayLine);
    std::filesystem::remove(record);
    return handed;
}

TEST(WindowClock, OnTheHostsTimeTheRecordingNamesTheMomentTheMachineStarted) {
    const auto before = std::chrono::steady_clock::now();
    const std::int64_t hostBefore = ReadHostClock().LocalMicros();
    const Handed handed = LaunchWindow({});
    const std::int64_t hostAfter = ReadHostClock().LocalMicros();
    ASSERT_TRUE(handed.clock);
    EXPECT_TRUE(handed.hostClock);
    EXPECT_GE(handed.start, before);
    EXPECT_LE(handed.start, std::chrono::steady_clock::now());
    // The start is the host's local time then, to the microsecond, not cut to its second.
    const ClockSetting& c = *handed.clock;
    const std::int64_t started = DaysFromCivil(c.year, c.month, c.day) * 86400 * kSecond +
                                 (c.hour * 3600LL + c.minute * 60LL + c.second) * kSecond + c.microsecond;
    EXPECT_GE(started, hostBefore);
    EXPECT_LE(started, hostAfter);
    // The replay's --clock reads back as the very same moment.
    const std::string named = " --clock '" + ClockText(c) + "'";
    ASSERT_TRUE(handed.replayLine.ends_with(named)) << handed.replayLine;
    const auto replayed = ParseClockOption(ClockText(c));
    ASSERT_TRUE(replayed);
    EXPECT_EQ(ClockText(*replayed), ClockText(c));
}

TEST(WindowClock, WithClockGivenItStaysOnMachineTimeAsTheRecordingSays) {
    const Handed handed = LaunchWindow({"--clock", "1995-07-08 10:20:30"});
    ASSERT_TRUE(handed.clock);
    EXPECT_FALSE(handed.hostClock);
    EXPECT_EQ(ClockText(*handed.clock), "1995-07-08 10:20:30.000000");
    EXPECT_TRUE(handed.replayLine.ends_with(" --clock '1995-07-08 10:20:30'")) << handed.replayLine;
    EXPECT_EQ(handed.replayLine.find("--clock"), handed.replayLine.rfind("--clock")) << handed.replayLine;
}

}  // namespace
}  // namespace ravelton::platform
