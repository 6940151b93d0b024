#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/result/expected.h"

namespace ravelton::platform {

enum class FatType { Fat12, Fat16, Fat32 };

// The layout of a FAT volume, from a boot sector that passed every check. Sector numbers are
// the volume's own, in sectors of bytesPerSector.
struct FatGeometry {
    FatType type = FatType::Fat12;
    std::uint32_t bytesPerSector = 512;
    std::uint32_t sectorsPerCluster = 1;
    std::uint32_t reservedSectors = 1;
    std::uint32_t fatCount = 1;
    std::uint32_t activeFat = 0;    // the copy that is read; FAT32 may turn mirroring off
    bool mirrored = true;           // writes go to every copy
    std::uint32_t rootEntries = 0;  // FAT12/16
    std::uint64_t totalSectors = 0;
    std::uint64_t sectorsPerFat = 0;
    std::uint64_t rootDirectorySector = 0;   // FAT12/16: the fixed root directory
    std::uint64_t rootDirectorySectors = 0;  // 0 on FAT32
    std::uint64_t firstDataSector = 0;
    std::uint32_t clusterCount = 0;  // clusters 2 .. clusterCount + 1 exist
    std::uint32_t rootCluster = 0;   // FAT32
    std::uint32_t fsInfoSector = 0;  // FAT32, 0 when there is none; its free counts are only hints

    std::uint32_t MaxCluster() const { return clusterCount + 1; }
    std::uint64_t FatSector(std::uint32_t copy) const { return reservedSectors + std::uint64_t{copy} * sectorsPerFat; }
    std::uint64_t ClusterSector(std::uint32_t cluster) const {
        return firstDataSector + std::uint64_t{cluster - 2} * sectorsPerCluster;
    }
    std::uint64_t ClusterBytes() const { return std::uint64_t{sectorsPerCluster} * bytesPerSector; }
    // The clusters a file of `size` bytes takes.
    std::uint32_t ClustersFor(std::uint32_t size) const {
        return static_cast<std::uint32_t>((std::uint64_t{size} + ClusterBytes() - 1) / ClusterBytes());
    }
};

// Checks the BIOS parameter block in the first 512 bytes of a volume of `volumeBytes` bytes.
// The reason in a few words when it is not a FAT volume this machine will use for files.
// A sectors-per-cluster byte of 0 is refused (it is not read as 256).
Expected<FatGeometry, std::string> ParseBootSector(std::span<const std::uint8_t> sector, std::uint64_t volumeBytes);

}  // namespace ravelton::platform
