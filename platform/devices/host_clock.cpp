#include "platform/devices/host_clock.h"

#include <ctime>

namespace ravelton::platform {

HostTime ReadHostClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // tzset, unlike localtime_r alone, looks again whether the zone file has changed (a stat of
    // it: a microsecond).
    tzset();
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return {std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000, static_cast<std::int32_t>(local.tm_gmtoff)};
}

}  // namespace ravelton::platform
