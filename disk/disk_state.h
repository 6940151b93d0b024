#pragma once
#include <cstdint>

namespace ravelton {

// The drive and logical sector the disk services work on. The drive selector sets the drive
// before any sector is touched; the sector editor and the drive information screen move the
// sector. Nothing else carries over from one use to the next.
struct DiskState {
    std::int32_t currentDrive = 0;  // 1 = A:
    std::int32_t currentSector = 0;

    char DriveLetter() const { return static_cast<char>(64 + currentDrive); }
};

}  // namespace ravelton
