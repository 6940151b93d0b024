#pragma once
#include <cstdint>

#include "platform/machine/frontend.h"
#include "platform/machine/machine_config.h"

namespace ravelton::platform {

struct DateTime {
    int year, month, day, hour, minute, second, hundredths;
    int weekday;  // 0 = Sunday
};

// The machine's time of day: where it started plus what the front-end says has passed.
class Clock {
public:
    static constexpr double kTicksPerSecond = 1193180.0 / 65536.0;

    Clock(Frontend& frontend, ClockSetting start);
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
    std::int64_t NowMicrosSinceEpochDay() const;  // microseconds since midnight of the start day's day 0
    std::int64_t MicrosOfDay(MicroTime now) const;  // since the last midnight
    Frontend& frontend_;
    std::int64_t startDays_;         // days since 1970-01-01 of the start date
    std::int64_t startMicrosOfDay_;  // plus this many microseconds
    std::int64_t adjustMicros_ = 0;  // programs may set the counter
};

std::int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

}  // namespace ravelton::platform
