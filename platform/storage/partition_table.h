#pragma once
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/storage/block_device.h"
#include "platform/storage/guid_partition_table.h"

namespace ravelton::platform {

// Logical partitions are followed along the extended chain this far (far more than any real
// disk has); a longer chain is refused.
inline constexpr int kMaxLogicalPartitions = 256;
// The highest partition number a disk can have: on MBR disks 1 to 4 primary, then the logical
// ones from 5; on GPT disks the entries of the table.
inline constexpr int kMaxPartitionNumber = std::max(4 + kMaxLogicalPartitions, static_cast<int>(kMaxGptEntries));

enum class PartitionScheme { Mbr, Gpt };

// One partition of a disk, placed in the disk's 512-byte sectors. MBR partitions are numbered
// 1 to 4 by their slot, logical ones 5, 6, ... along the extended chain; GPT partitions by
// their entry in the table.
struct Partition {
    int number = 0;
    std::uint8_t type = 0;  // MBR: the slot's type byte
    SectorNumber first;
    std::uint64_t sectorCount = 0;
    PartitionScheme scheme = PartitionScheme::Mbr;
    std::uint32_t lbaSize = 512;  // the table's sector size: 512, or 4096 on a GPT disk of 4K sectors
    std::string name;             // GPT
    Guid typeGuid{};              // GPT
    std::uint64_t FirstLba() const { return first.value / (lbaSize / 512); }
    std::uint64_t LbaCount() const { return sectorCount / (lbaSize / 512); }
};

// True when the sector holds a partition table: the 55AAh signature, boot flags of 00h or
// 80h, and at least one slot in use. A FAT boot sector's code seldom passes.
bool LooksLikePartitionTable(std::span<const std::uint8_t> sector);

// True for the partition types of FAT12, FAT16 and FAT32 volumes (hidden ones included).
bool IsFatPartitionType(std::uint8_t type);

// What was found, with the notice (empty when there is none) that one GPT header was damaged
// and the other one read.
struct FoundPartition {
    Partition partition;
    std::string notice;
};
struct FoundPartitions {
    std::vector<Partition> partitions;
    std::string notice;
};

// Partition `number`, or with number 0 the first FAT partition: on an MBR disk the first of a
// FAT type, on a GPT disk (any slot of type EEh, hybrid MBRs included) the first that holds a
// FAT boot sector. On MBR disks only the partition taken and the extended chain leading to it
// are checked; a GPT is checked whole. The reason, naming the partition, otherwise.
Expected<FoundPartition, std::string> FindPartition(BlockDevice& disk, int number);

// Every FAT partition of the disk, as number 0 picks the first, in table order.
Expected<FoundPartitions, std::string> FindFatPartitions(BlockDevice& disk);

}  // namespace ravelton::platform
