#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/frontend.h"
#include "platform/machine/machine_config.h"

namespace ravelton::platform {

struct DateTime {
    int year, month, day, hour, minute, second, hundredths;
    int weekday;  // 0 = Sunday
};

// The machine's time of day: where it started plus the machine time that has passed, and a
// program's write of the tick counter kept as an offset. On host time (given a host clock) the
// machine follows the host's clock and zone at its waits (FollowHost), so that a setting of the
// clock or a change of zone shows at the next wait; between them the clock runs on machine time,
// as a replay's does, and a recording notes each change it followed.
class Clock {
public:
    static constexpr double kTicksPerSecond = 1193180.0 / 65536.0;
    // The machine's time since it was switched on.
    using TimeSource = std::function<MicroTime()>;

    Clock(TimeSource machineTime, ClockSetting start, HostClock host = {});
    DateTime Now() const;
    // BIOS ticks since midnight, as the timer interrupt would have counted them.
    std::uint32_t TicksSinceMidnight() const;
    // Machine time of the next tick boundary after now.
    MicroTime NextTickTime() const;
    // Machine time at which the seconds of the time of day, and the date, next change.
    MicroTime NextSecondTime() const;
    MicroTime NextDayTime() const;
    // Moves the clock so that the tick counter reads the given value now (a program wrote it).
    void SetTicks(std::uint32_t ticks);
    // On host time: the host's local time now, with `hostNow` the front-end's time of that
    // moment, taken as the clock's when it is off by more than a little (the host's clock was
    // set, its zone changed, or it drifted). The local time the clock shows now when it moved.
    std::optional<std::int64_t> FollowHost(MicroTime hostNow);
    // The clock shows this local time now (a replay gives what the recording followed).
    void SetLocalTime(std::int64_t localMicros);

private:
    // The local time the clock shows at machine time `now`, in microseconds since 1970-01-01 00:00.
    std::int64_t LocalMicros(MicroTime now) const;
    std::int64_t MicrosOfDay(MicroTime now) const;  // since the last midnight
    TimeSource machineTime_;
    HostClock host_;                 // set: on host time
    std::int64_t startLocalMicros_;  // the local time at machine time 0
    std::int64_t adjustMicros_ = 0;  // programs may set the counter
};

// The calendar date and time of day of a local time, in microseconds since 1970-01-01 00:00.
ClockSetting ClockSettingAt(std::int64_t localMicros);
// The reverse: a calendar date and time of day as microseconds since 1970-01-01 00:00.
std::int64_t LocalMicrosOf(const ClockSetting& clock);
// The text form of a local time, "YYYY-MM-DD HH:MM:SS.ffffff", and its reading: the seconds' fraction
// may have 1 to 6 digits or be left out; nullopt when the text is not a real date and time.
std::string ClockText(const ClockSetting& clock);
std::optional<ClockSetting> ParseClockText(std::string_view text);

std::int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

}  // namespace ravelton::platform
