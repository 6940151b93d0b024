#pragma once
#include <array>
#include <cstdint>

namespace ravelton {

// The BIOS parameter block fields of a boot sector, taken as they stand: a sector that is no
// FAT boot sector gives whatever its bytes say, and every reader must cope with zeros.
struct BootParameters {
    std::uint16_t bytesPerSector = 0;    // offset 11
    std::uint8_t sectorsPerCluster = 0;  // 13
    std::uint16_t reservedSectors = 0;   // 14
    std::uint8_t fats = 0;               // 16
    std::uint16_t rootEntries = 0;       // 17
    std::uint16_t totalSectors16 = 0;    // 19
    std::uint16_t sectorsPerFat = 0;     // 22
    std::uint16_t sectorsPerTrack = 0;   // 24
    std::uint16_t heads = 0;             // 26
    std::uint32_t hiddenSectors = 0;     // 28
    std::uint32_t totalSectors32 = 0;    // 32

    // The 16-bit total when it is not 0, else the 32-bit one.
    std::uint32_t TotalSectors() const { return totalSectors16 != 0 ? totalSectors16 : totalSectors32; }
};

BootParameters ReadBootParameters(const std::array<std::uint8_t, 512>& sector);

}  // namespace ravelton
