// The machine's wait point as the BIOS keyboard calls see it: pending input is not spun on,
// the shift flags follow the modifier keys the window reports, and a wait lasts until what the
// program has read of the time can change, or for input alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/bios_data_area.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "tests/support/built_machine.h"

namespace ravelton::platform {
namespace {

MachineConfig Config() { return MachineConfig::Default(std::filesystem::temp_directory_path().string()); }

std::uint16_t WaitForKey(Machine& machine) {
    Registers regs;
    regs.setAh(0x10);
    machine.Interrupt(0x16, regs);
    return regs.ax;
}

TEST(WaitPointTest, AKeyWaitWithAClickNobodyReadsStillGetsItsKey) {
    // The click stays pending, as nothing reads the mouse; the wait must still move on to the key.
    HeadlessFrontend frontend(ParseScript("click 10 10\nkey q\n").value());
    Trace trace;
    auto machineBuilt = ravelton::testing::BuiltMachine(Config(), frontend, trace);
    Machine& machine = *machineBuilt;
    EXPECT_EQ(WaitForKey(machine), 0x1071);
}

// Events as the window front-end gives them, one a wait.
class EventList final : public Frontend {
public:
    explicit EventList(std::deque<InputEvent> events) : events_(std::move(events)) {}
    void Present(const FrameImage&) override {}
    std::optional<InputEvent> NextEvent(const WaitLimit& limit) override {
        now_ = std::max(now_, limit.tick);
        if (gaveOne_) {
            gaveOne_ = false;
            return std::nullopt;
        }
        if (events_.empty()) throw ScriptExhausted{};
        gaveOne_ = true;
        InputEvent event = events_.front();
        events_.pop_front();
        return event;
    }
    MicroTime Now() override { return now_; }
    void SpinWait(MicroTime until, std::uint64_t) override { now_ = std::max(now_, until); }
    void Tone(int) override {}
    void Bell() override {}

private:
    std::deque<InputEvent> events_;
    MicroTime now_ = 0;
    bool gaveOne_ = false;
};

InputEvent State(std::uint8_t flags) { return {InputEvent::Kind::ShiftState, 0, flags}; }
InputEvent Key(std::uint16_t word, std::uint8_t flags) { return {InputEvent::Kind::Key, word, flags}; }

TEST(WaitPointTest, ShiftFlagsFollowTheRealModifierKeys) {
    using namespace shift_flag;
    EventList frontend(
        {State(kLeftShift | kCapsLock), Key(0x1E61, kLeftShift | kCapsLock), State(kCapsLock), Key(0x1E41, kCapsLock)});
    Trace trace;
    auto machineBuilt = ravelton::testing::BuiltMachine(Config(), frontend, trace);
    Machine& machine = *machineBuilt;
    machine.Mem().Write8(bda::kShiftFlags, kInsert | kNumLock);
    EXPECT_EQ(WaitForKey(machine), 0x1E61);
    // Shift is still held after the program took the key; Insert is the BIOS's own.
    EXPECT_EQ(machine.Keys().ShiftFlags(), kInsert | kCapsLock | kLeftShift);
    EXPECT_EQ(WaitForKey(machine), 0x1E41);
    EXPECT_EQ(machine.Keys().ShiftFlags(), kInsert | kCapsLock);
}

// Notes how long each wait may last, and lets the time go on to the tick, as a script would.
class WaitRecorder final : public Frontend {
public:
    void Present(const FrameImage&) override { calls.push_back("present"); }
    std::optional<InputEvent> NextEvent(const WaitLimit& limit) override {
        limits.push_back(limit);
        now_ = std::max(now_, limit.tick);
        return std::nullopt;
    }
    MicroTime Now() override { return now_; }
    void SpinWait(MicroTime until, std::uint64_t) override {
        ++spins;
        now_ = std::max(now_, until);
    }
    void Tone(int hz) override { calls.push_back("tone " + std::to_string(hz)); }
    void Bell() override {}

    std::vector<WaitLimit> limits;
    std::vector<std::string> calls;
    int spins = 0;

private:
    MicroTime now_ = 0;
};

// A machine on the recorder, its clock at 10:20:30.
class WaitLimits : public ::testing::Test {
protected:
    WaitLimits() { Restart(); }
    void Restart() {
        machine_.reset();
        frontend_ = std::make_unique<WaitRecorder>();
        MachineConfig config = Config();
        config.clock = ClockSetting{1995, 7, 8, 10, 20, 30};
        machine_ = ravelton::testing::BuiltMachine(config, *frontend_, trace_);
    }
    // A key check with the buffer empty: one wait.
    WaitLimit KeyCheck() {
        Registers regs;
        regs.setAh(0x01);
        machine_->Interrupt(0x16, regs);
        return frontend_->limits.back();
    }
    void Dos(std::uint8_t function) {
        Registers regs;
        regs.setAh(function);
        machine_->Interrupt(0x21, regs);
    }

    Trace trace_;
    std::unique_ptr<WaitRecorder> frontend_;
    std::unique_ptr<Machine> machine_;
};

TEST_F(WaitLimits, AWaitLastsUntilWhatTheProgramReadOfTheTimeCanChange) {
    constexpr MicroTime kSecond = 1'000'000;
    enum class Read { Nothing, Ticks, Time, Date };
    const struct {
        const char* name;
        Read read;
        MicroTime change;  // kNever, or 0 for the next tick
    } cases[] = {
        {"nothing", Read::Nothing, WaitLimit::kNever},
        {"the tick counter", Read::Ticks, 0},
        // 10:20:30 at machine time 0: the seconds move on at machine second 1, the date at midnight.
        {"the time", Read::Time, kSecond},
        {"the date", Read::Date, (13 * 3600 + 39 * 60 + 30) * kSecond},
    };
    for (const auto& c : cases) {
        Restart();
        if (c.read == Read::Ticks) machine_->ReadMemory(0x46C);
        if (c.read == Read::Time) Dos(0x2C);
        if (c.read == Read::Date) Dos(0x2A);
        const MicroTime before = frontend_->Now();
        const WaitLimit limit = KeyCheck();
        // A script goes on to the next tick whatever was read.
        EXPECT_GT(limit.tick, before) << c.name;
        EXPECT_LE(limit.tick, before + 55'000) << c.name;
        EXPECT_EQ(limit.change, c.change == 0 ? limit.tick : c.change) << c.name;
    }
}

TEST_F(WaitLimits, AReadCountsForTheWaitsOfOneLoopPassThenOnlyInputEndsThem) {
    Dos(0x2C);
    std::vector<bool> timed;
    for (int wait = 0; wait < 6; ++wait) timed.push_back(KeyCheck().change != WaitLimit::kNever);
    EXPECT_EQ(timed, (std::vector<bool>{true, true, true, true, false, false}));
}

TEST_F(WaitLimits, InputAlreadyWaitingEndsTheWaitAtOnceAndTheShellsOutputEndsItsWait) {
    machine_->Keys().Push(0x1E61);
    machine_->WaitPoint();
    const WaitLimit pending = frontend_->limits.back();
    EXPECT_EQ(pending.tick, frontend_->Now());
    EXPECT_EQ(pending.change, pending.tick);
    machine_->Keys().Pop();

    machine_->ShellWaitPoint(7);
    EXPECT_EQ(frontend_->limits.back().wakeFd, 7);
    EXPECT_EQ(frontend_->limits.back().change, WaitLimit::kNever) << "nothing else wakes it";
}

TEST_F(WaitLimits, APauseOnTheTickCounterSleepsFromTickToTick) {
    // A button's flash: the counter read, then idle calls and reads until it has moved on thrice.
    auto ticks = [&] { return machine_->ReadMemory(0x46C); };
    const std::uint8_t start = ticks();
    for (std::uint8_t now = start; static_cast<std::uint8_t>(now - start) < 3; now = ticks()) {
        Registers regs;
        machine_->Interrupt(0x28, regs);
        regs.ax = 0x1680;
        machine_->Interrupt(0x2F, regs);
    }
    EXPECT_EQ(frontend_->spins, 3) << "one sleep a tick";
    EXPECT_TRUE(frontend_->limits.empty()) << "no input is waited for meanwhile";
    // A loop on the counter alone: its third read with nothing between sleeps to the next tick.
    frontend_->spins = 0;
    const std::uint8_t from = ticks();
    while (ticks() == from) {}
    EXPECT_EQ(frontend_->spins, 1);
}

TEST_F(WaitLimits, ASoundComesWithThePictureOfItsMoment) {
    // Speaker on with a tone set: the picture is shown first, then the tone starts.
    machine_->OutPort(0x43, 0xB6);
    machine_->OutPort(0x42, 0x8D);
    machine_->OutPort(0x42, 0x01);
    frontend_->calls.clear();
    machine_->OutPort(0x61, 0x03);
    ASSERT_EQ(frontend_->calls.size(), 2u);
    EXPECT_EQ(frontend_->calls[0], "present");
    EXPECT_EQ(frontend_->calls[1].rfind("tone ", 0), 0u) << frontend_->calls[1];
}

}  // namespace
}  // namespace ravelton::platform
