#pragma once
#include <cstdint>
#include <functional>

#include "platform/machine/frontend.h"
#include "platform/machine/machine_config.h"

namespace ravelton::platform {

struct DateTime {
    int year, month, day, hour, minute, second, hundredths;
    int weekday;  // 0 = Sunday
};

// The machine's time of day. On machine time: where it started plus the machine time that has
// passed. On host time (given a host clock): the host's local time at every read, so that it
// follows the host's clock and zone as they change; the moments the waits sleep to are found from
// the host's time of day, in machine time. Either way a program's write of the tick counter is
// kept as an offset.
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

private:
    // The local time the clock shows at machine time `now`, in microseconds since 1970-01-01 00:00.
    std::int64_t LocalMicros(MicroTime now) const;
    std::int64_t MicrosOfDay(MicroTime now) const;  // since the last midnight
    TimeSource machineTime_;
    HostClock host_;                  // set: on host time
    std::int64_t startLocalMicros_;   // on machine time: the local time at machine time 0
    std::int64_t adjustMicros_ = 0;   // programs may set the counter
};

// The calendar date and time of day of a local time, in microseconds since 1970-01-01 00:00.
ClockSetting ClockSettingAt(std::int64_t localMicros);

std::int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

}  // namespace ravelton::platform
