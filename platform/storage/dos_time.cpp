#include "platform/storage/dos_time.h"

namespace ravelton::platform {

DosStamp PackDosStamp(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1980) return {static_cast<std::uint16_t>((0 << 9) | (1 << 5) | 1), 0};
    if (year > 2107)
        return {static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31), static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)};
    auto date = static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
    auto time = static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
    return {date, time};
}

DosStamp ToDosStamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return PackDosStamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

std::time_t FromDosStamp(DosStamp stamp) {
    std::tm local{};
    local.tm_year = ((stamp.date >> 9) & 0x7F) + 80;
    local.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
    local.tm_mday = stamp.date & 0x1F;
    local.tm_hour = (stamp.time >> 11) & 0x1F;
    local.tm_min = (stamp.time >> 5) & 0x3F;
    local.tm_sec = (stamp.time & 0x1F) * 2;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

}  // namespace ravelton::platform
