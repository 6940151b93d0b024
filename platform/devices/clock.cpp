#include "platform/devices/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace ravelton::platform {
namespace {
constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

std::int64_t DaysFromCivil(int year, int month, int day) {
    std::int64_t y = year - (month <= 2);
    std::int64_t era = FloorDiv(y, 400);
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    std::int64_t era = FloorDiv(days, 146097);
    std::int64_t doe = days - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

Clock::Clock(TimeSource machineTime, ClockSetting start, HostClock host)
    : machineTime_(std::move(machineTime)), host_(std::move(host)), startLocalMicros_(LocalMicrosOf(start)) {}

std::int64_t Clock::LocalMicros(MicroTime now) const { return startLocalMicros_ + now + adjustMicros_; }

DateTime Clock::Now() const {
    const std::int64_t micros = LocalMicros(machineTime_());
    const std::int64_t days = FloorDiv(micros, kMicrosPerDay);
    const std::int64_t ofDay = micros - days * kMicrosPerDay;
    DateTime t{};
    CivilFromDays(days, t.year, t.month, t.day);
    std::int64_t seconds = ofDay / 1'000'000;
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    t.hundredths = static_cast<int>(ofDay % 1'000'000 / 10'000);
    t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    return t;
}

std::int64_t Clock::MicrosOfDay(MicroTime now) const {
    const std::int64_t micros = LocalMicros(now);
    return micros - FloorDiv(micros, kMicrosPerDay) * kMicrosPerDay;
}

std::uint32_t Clock::TicksSinceMidnight() const {
    return static_cast<std::uint32_t>(static_cast<double>(MicrosOfDay(machineTime_())) * kTicksPerSecond / 1e6);
}

MicroTime Clock::NextTickTime() const {
    const MicroTime now = machineTime_();
    std::int64_t ofDay = MicrosOfDay(now);
    double nextTick = std::floor(static_cast<double>(ofDay) * kTicksPerSecond / 1e6) + 1.0;
    auto nextOfDay = static_cast<std::int64_t>(std::ceil(nextTick * 1e6 / kTicksPerSecond));
    return now + (nextOfDay - ofDay);
}

MicroTime Clock::NextSecondTime() const {
    const MicroTime now = machineTime_();
    std::int64_t ofDay = MicrosOfDay(now);
    return now + (ofDay / 1'000'000 + 1) * 1'000'000 - ofDay;
}

MicroTime Clock::NextDayTime() const {
    const MicroTime now = machineTime_();
    const std::int64_t ofDay = MicrosOfDay(now);
    // The host's clock may be set, or its zone change, while a program that shows only the date
    // sleeps: it is looked at again at least every minute.
    constexpr std::int64_t kMicrosPerMinute = 60'000'000;
    if (host_) return now + (ofDay / kMicrosPerMinute + 1) * kMicrosPerMinute - ofDay;
    return now + kMicrosPerDay - ofDay;
}

void Clock::SetTicks(std::uint32_t ticks) {
    std::int64_t ofDay = MicrosOfDay(machineTime_());
    auto wanted = static_cast<std::int64_t>(std::ceil(ticks * 1e6 / kTicksPerSecond));
    adjustMicros_ += wanted - ofDay;
}

std::optional<std::int64_t> Clock::FollowHost(MicroTime hostNow) {
    if (!host_) return std::nullopt;
    // The host's own drift (microseconds a second) is not followed until it adds up to this.
    constexpr std::int64_t kDriftAllowed = 10'000;
    const std::int64_t start = host_().LocalMicros() - hostNow;
    if (start >= startLocalMicros_ - kDriftAllowed && start <= startLocalMicros_ + kDriftAllowed) return std::nullopt;
    startLocalMicros_ = start;
    return LocalMicros(machineTime_());
}

void Clock::SetLocalTime(std::int64_t localMicros) { startLocalMicros_ = localMicros - machineTime_() - adjustMicros_; }

ClockSetting ClockSettingAt(std::int64_t localMicros) {
    const std::int64_t days = FloorDiv(localMicros, kMicrosPerDay);
    const std::int64_t ofDay = localMicros - days * kMicrosPerDay;
    ClockSetting c;
    CivilFromDays(days, c.year, c.month, c.day);
    const auto seconds = static_cast<int>(ofDay / 1'000'000);
    c.hour = seconds / 3600, c.minute = seconds / 60 % 60, c.second = seconds % 60;
    c.microsecond = static_cast<int>(ofDay % 1'000'000);
    return c;
}

}  // namespace ravelton::platform

namespace ravelton::platform {

std::int64_t LocalMicrosOf(const ClockSetting& clock) {
    return DaysFromCivil(clock.year, clock.month, clock.day) * kMicrosPerDay +
           (clock.hour * 3600LL + clock.minute * 60LL + clock.second) * 1'000'000LL + clock.microsecond;
}

std::string ClockText(const ClockSetting& clock) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06d", clock.year, clock.month, clock.day, clock.hour,
                  clock.minute, clock.second, clock.microsecond);
    return text;
}

std::optional<ClockSetting> ParseClockText(std::string_view text) {
    // Digits exactly where the pattern has letters, every other character as it stands; then
    // perhaps a fraction of the second, to the microsecond.
    constexpr std::string_view kPattern = "YYYY-MM-DD HH:MM:SS";
    const std::string_view whole = text.substr(0, kPattern.size());
    const std::string_view fraction = text.substr(whole.size());
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (whole.size() != kPattern.size()) return std::nullopt;
    for (std::size_t i = 0; i < whole.size(); ++i)
        if (kPattern[i] >= 'A' && kPattern[i] <= 'Z' ? !digit(whole[i]) : whole[i] != kPattern[i]) return std::nullopt;
    const std::string_view fractionDigits = fraction.empty() ? fraction : fraction.substr(1);
    if (!fraction.empty() && (fraction[0] != '.' || fractionDigits.empty() || fractionDigits.size() > 6 ||
                              !std::all_of(fractionDigits.begin(), fractionDigits.end(), digit)))
        return std::nullopt;
    const auto field = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (char c : whole.substr(at, length)) value = value * 10 + (c - '0');
        return value;
    };
    ClockSetting c;
    c.year = field(0, 4), c.month = field(5, 2), c.day = field(8, 2);
    c.hour = field(11, 2), c.minute = field(14, 2), c.second = field(17, 2);
    for (std::size_t i = 0; i < 6; ++i)
        c.microsecond = c.microsecond * 10 + (i < fractionDigits.size() ? fractionDigits[i] - '0' : 0);
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.hour > 23 || c.minute > 59 || c.second > 59) return std::nullopt;
    int y = 0, m = 0, d = 0;
    CivilFromDays(DaysFromCivil(c.year, c.month, c.day), y, m, d);
    if (y != c.year || m != c.month || d != c.day) return std::nullopt;
    return c;
}

}  // namespace ravelton::platform
