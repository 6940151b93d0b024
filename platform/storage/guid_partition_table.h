#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/block_device.h"

namespace ravelton::platform {

// A table holds at most this many entries; more is refused as damage, not read.
inline constexpr std::uint32_t kMaxGptEntries = 1024;

using Guid = std::array<std::uint8_t, 16>;  // as stored: the first three fields little-endian

// One used entry of a GUID partition table, in the table's own sectors (LBAs).
struct GptEntry {
    int number = 0;  // the entry's place in the array, from 1, as sfdisk -l numbers it
    Guid type{};
    std::string name;  // UTF-8; control characters and broken UTF-16 as U+FFFD
    std::uint64_t firstLba = 0, lastLba = 0;
};

struct GptTable {
    std::uint32_t lbaSize = 512;   // 512 or 4096: where the header was found
    std::uint32_t entryCount = 0;  // entries in the array, used or not
    std::vector<GptEntry> used;    // in the array's order
    // Set when one of the two headers was damaged and the other one was read.
    std::string notice;
};

// Reads the table of a disk whose MBR holds a protective entry. The primary header at LBA 1
// and the backup at the last LBA are both read and checked with their entry arrays: a damaged
// primary gives way to the backup (said in `notice`), two valid ones must agree. Every used
// entry is checked against the usable LBAs and the others. The reason in words otherwise.
// The disk is read in its own 512-byte sectors; all arithmetic is 64-bit.
Expected<GptTable, std::string> ReadGuidPartitionTable(BlockDevice& disk);

// "C12A7328-F81F-11D2-BA4B-00A0C93EC93B"
std::string GuidText(const Guid& guid);

}  // namespace ravelton::platform
