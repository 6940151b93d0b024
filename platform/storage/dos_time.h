#pragma once
#include <cstdint>
#include <ctime>

namespace ravelton::platform {

struct DosStamp {
    std::uint16_t date = 0, time = 0;
};

// A host time as DOS packs it, in local time; before 1980 it is 1980-01-01 00:00:00, after 2107
// the last day DOS can show.
DosStamp ToDosStamp(std::time_t when);
// A calendar date and time of day as DOS packs it, with the same limits.
DosStamp PackDosStamp(int year, int month, int day, int hour, int minute, int second);
std::time_t FromDosStamp(DosStamp stamp);

}  // namespace ravelton::platform
