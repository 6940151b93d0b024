#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>

namespace ravelton::platform {

// Time since the machine was switched on, in microseconds.
using MicroTime = std::int64_t;

// One thing the user did, as the machine's devices receive it.
struct InputEvent {
    enum class Kind {
        Key,         // a key stroke: its BIOS word goes to the key buffer (0 = none, flags only)
        ShiftState,  // the modifier and lock keys changed (window front-end): shiftFlags is the
                     // whole 0040:0017 state but Insert, and from then on key strokes leave it alone
        MouseMove,   // pointer to (x, y)
        MouseDown,   // button goes down at (x, y)
        MouseUp,     // button goes up
        MouseClick,  // down at (x, y) until the program has once seen it down, then up
        Quit,        // the run is to end: the window closed with nothing unwritten, a close while
                     // the program asks about its changes, or the terminal asked it to end
        Close,       // the window closed: with unwritten changes the program asks first
        ClockSet,    // the clock shows localMicros from now (the host's clock or zone changed)
    };
    Kind kind = Kind::Key;
    std::uint16_t keyWord = 0;
    std::uint8_t shiftFlags = 0;  // shift-state bits held while the key is down
    int x = 0, y = 0;
    int button = 0;  // 0 left, 1 right
    // A key the BIOS refused with a beep when it came (its buffer was full): it is not typed.
    bool refused = false;
    std::int64_t localMicros = 0;  // ClockSet: since 1970-01-01 00:00, local time
};

// How long the machine may wait for input, in machine time.
struct WaitLimit {
    static constexpr MicroTime kNever = std::numeric_limits<MicroTime>::max();
    // The next tick, or now when input is already waiting. A front-end on virtual time goes from
    // tick to tick, so that a script's lines fall on the same ticks in every run.
    MicroTime tick = 0;
    // The first moment at which anything the program has been reading (the tick counter, the
    // clock) can read differently; kNever when it waits for input alone. A front-end on real
    // time sleeps until then, or until input comes.
    MicroTime change = kNever;
    // A host file descriptor whose readability also ends the wait (the shell's output), or -1.
    int wakeFd = -1;
    // How many more keys the BIOS buffer takes now: keys a front-end holds back (a paste) are
    // given no faster than that, so that none is refused.
    int keyRoom = std::numeric_limits<int>::max();
    // The number of this wait among the machine's steps (its waits and its spins on the clock),
    // from 1: where a replay gives what a recording took.
    std::uint64_t step = 0;
};

// A picture ready to show: 0xRRGGBB pixels, row-major.
struct FrameImage {
    int width = 0, height = 0;
    std::span<const std::uint32_t> pixels;
    // The rows that changed since the previous picture of the same size.
    int firstChangedRow = 0, lastChangedRow = -1;
};

// What the machine asks of whatever shows it and feeds it input.
class Frontend {
public:
    virtual ~Frontend() = default;
    virtual void Present(const FrameImage& image) = 0;
    // The next input event, waiting no longer than the limit allows.
    virtual std::optional<InputEvent> NextEvent(const WaitLimit& limit) = 0;
    virtual MicroTime Now() = 0;
    // The program is spinning on the clock with nothing else to do: let time go on to `until`,
    // the next moment what it reads can change. `step` numbers it as WaitLimit::step does.
    virtual void SpinWait(MicroTime until, std::uint64_t step) = 0;
    // Sound: a square wave of hz on the speaker, or silence for 0.
    virtual void Tone(int hz) = 0;
    // The BIOS bell: a short beep.
    virtual void Bell() = 0;
    // A front-end that shows every frame gets each as it changes; one that does not (the
    // headless runner, between its shots) asks for the picture when it needs it.
    virtual bool WantsEveryFrame() const { return true; }
    virtual void SetPresenter(std::function<void()> presentNow) { (void)presentNow; }
};

}  // namespace ravelton::platform
