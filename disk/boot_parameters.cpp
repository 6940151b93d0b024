#include "disk/boot_parameters.h"

#include "platform/machine/little_endian.h"

namespace ravelton {

using platform::Le;

BootParameters ReadBootParameters(const std::array<std::uint8_t, 512>& s) {
    BootParameters p;
    p.bytesPerSector = static_cast<std::uint16_t>(Le(s, 11, 2));
    p.sectorsPerCluster = s[13];
    p.reservedSectors = static_cast<std::uint16_t>(Le(s, 14, 2));
    p.fats = s[16];
    p.rootEntries = static_cast<std::uint16_t>(Le(s, 17, 2));
    p.totalSectors16 = static_cast<std::uint16_t>(Le(s, 19, 2));
    p.sectorsPerFat = static_cast<std::uint16_t>(Le(s, 22, 2));
    p.sectorsPerTrack = static_cast<std::uint16_t>(Le(s, 24, 2));
    p.heads = static_cast<std::uint16_t>(Le(s, 26, 2));
    p.hiddenSectors = Le(s, 28, 4);
    p.totalSectors32 = Le(s, 32, 4);
    return p;
}

}  // namespace ravelton
