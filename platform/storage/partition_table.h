#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "platform/storage/block_device.h"

namespace ravelton::platform {

// Logical partitions are followed along the extended chain this far (far more than any real
// disk has); a longer chain is refused.
inline constexpr int kMaxLogicalPartitions = 256;
// The highest partition number a disk can have: 1 to 4 primary, then the logical ones from 5.
inline constexpr int kMaxPartitionNumber = 4 + kMaxLogicalPartitions;

// One partition of an MBR disk, in the disk's 512-byte sectors. Primary partitions are
// numbered 1 to 4 by their slot, logical ones 5, 6, ... along the extended chain.
struct Partition {
    int number = 0;
    std::uint8_t type = 0;
    SectorNumber first;
    std::uint64_t sectorCount = 0;
};

// True when the sector holds a partition table: the 55AAh signature, boot flags of 00h or
// 80h, and at least one slot in use. A FAT boot sector's code seldom passes.
bool LooksLikePartitionTable(std::span<const std::uint8_t> sector);

// True for the partition types of FAT12, FAT16 and FAT32 volumes (hidden ones included).
bool IsFatPartitionType(std::uint8_t type);

// Partition `number`, or with number 0 the first FAT partition. Only the partition taken and
// the extended chain leading to it are checked; the reason, naming the partition, otherwise.
std::variant<Partition, std::string> FindPartition(BlockDevice& disk, int number);

}  // namespace ravelton::platform
