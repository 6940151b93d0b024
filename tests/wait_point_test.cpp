// The machine's wait point as the BIOS keyboard calls see it: pending input is not spun on,
// and the shift flags follow the modifier keys the window reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>

#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/bios_data_area.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"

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
    HeadlessFrontend frontend(std::get<std::vector<ScriptLine>>(ParseScript("click 10 10\nkey q\n")));
    Trace trace;
    Machine machine(Config(), frontend, trace);
    EXPECT_EQ(WaitForKey(machine), 0x1071);
}

// Events as the window front-end gives them, one a wait.
class EventList final : public Frontend {
public:
    explicit EventList(std::deque<InputEvent> events) : events_(std::move(events)) {}
    void Present(const FrameImage&) override {}
    std::optional<InputEvent> NextEvent(MicroTime deadline) override {
        now_ = std::max(now_, deadline);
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
    void SpinWait() override { now_ += 1000; }
    void Tone(int) override {}
    void Bell() override {}
    bool ConfirmQuitLosingChanges() override { return true; }

private:
    std::deque<InputEvent> events_;
    MicroTime now_ = 0;
    bool gaveOne_ = false;
};

InputEvent State(std::uint8_t flags) { return {InputEvent::Kind::ShiftState, 0, flags}; }
InputEvent Key(std::uint16_t word, std::uint8_t flags) { return {InputEvent::Kind::Key, word, flags}; }

TEST(WaitPointTest, ShiftFlagsFollowTheRealModifierKeys) {
    using namespace shift_flag;
    EventList frontend({State(kLeftShift | kCapsLock), Key(0x1E61, kLeftShift | kCapsLock), State(kCapsLock),
                        Key(0x1E41, kCapsLock)});
    Trace trace;
    Machine machine(Config(), frontend, trace);
    machine.Mem().Write8(bda::kShiftFlags, kInsert | kNumLock);
    EXPECT_EQ(WaitForKey(machine), 0x1E61);
    // Shift is still held after the program took the key; Insert is the BIOS's own.
    EXPECT_EQ(machine.Keys().ShiftFlags(), kInsert | kCapsLock | kLeftShift);
    EXPECT_EQ(WaitForKey(machine), 0x1E41);
    EXPECT_EQ(machine.Keys().ShiftFlags(), kInsert | kCapsLock);
}

}  // namespace
}  // namespace ravelton::platform
