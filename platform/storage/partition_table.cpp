#include "platform/storage/partition_table.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <vector>

#include "platform/machine/little_endian.h"

namespace ravelton::platform {
namespace {

constexpr std::size_t kTable = 446;

bool HasSignature(std::span<const std::uint8_t> s) { return s.size() >= 512 && s[510] == 0x55 && s[511] == 0xAA; }

struct Slot {
    std::uint8_t type;
    std::uint32_t start;  // relative to what the slot's table says
    std::uint32_t count;
};

Slot SlotAt(std::span<const std::uint8_t> s, int i) {
    std::size_t at = kTable + 16 * static_cast<std::size_t>(i);
    return {s[at + 4], Le(s, at + 8, 4), Le(s, at + 12, 4)};
}

bool IsExtended(std::uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

std::string Name(int number) { return "partition " + std::to_string(number); }

// The checks a partition taken from the table must pass.
std::optional<std::string> CheckBounds(const Partition& p, std::uint64_t diskSectors) {
    if (p.type == 0 || p.sectorCount == 0) return Name(p.number) + " is empty";
    std::uint64_t end = p.first.value + p.sectorCount;
    if (end > 0x100000000ull)
        return Name(p.number) + ": its start " + std::to_string(p.first.value) + " and size " +
               std::to_string(p.sectorCount) + " wrap past 2^32 sectors";
    if (end > diskSectors)
        return Name(p.number) + " ends at sector " + std::to_string(end) + ", past the end of the disk (" +
               std::to_string(diskSectors) + " sectors)";
    return std::nullopt;
}

using Sector = std::array<std::uint8_t, 512>;

std::optional<std::string> ReadSector(BlockDevice& disk, std::uint64_t at, Sector& into, const std::string& what) {
    if (disk.Read({at}, into)) return "cannot read " + what + " at sector " + std::to_string(at);
    return std::nullopt;
}

}  // namespace

bool LooksLikePartitionTable(std::span<const std::uint8_t> s) {
    if (!HasSignature(s)) return false;
    bool used = false;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t flag = s[kTable + 16 * static_cast<std::size_t>(i)];
        if (flag != 0x00 && flag != 0x80) return false;
        used = used || SlotAt(s, i).type != 0;
    }
    return used;
}

bool IsFatPartitionType(std::uint8_t type) {
    static constexpr std::uint8_t kFat[] = {0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E, 0x11, 0x14, 0x16, 0x1B, 0x1C, 0x1E};
    return std::find(std::begin(kFat), std::end(kFat), type) != std::end(kFat);
}

std::variant<Partition, std::string> FindPartition(BlockDevice& disk, int number) {
    if (disk.SectorSize() != 512) return std::string("partition tables are read on disks of 512-byte sectors only");
    if (number < 0) return Name(number) + " does not exist";
    Sector mbr{};
    if (auto bad = ReadSector(disk, 0, mbr, "the partition table")) return *bad;
    if (!LooksLikePartitionTable(mbr)) return std::string("there is no partition table in sector 0");
    std::uint64_t diskSectors = disk.SectorCount();
    auto missing = [number]() -> std::variant<Partition, std::string> {
        if (number == 0) return std::string("the partition table holds no FAT partition");
        return Name(number) + " does not exist";
    };
    auto take = [&](const Partition& p) -> std::variant<Partition, std::string> {
        if (auto bad = CheckBounds(p, diskSectors)) return *bad;
        return p;
    };

    std::optional<Partition> extended;
    for (int i = 0; i < 4; ++i) {
        Slot slot = SlotAt(mbr, i);
        Partition p{i + 1, slot.type, {slot.start}, slot.count};
        if (IsExtended(slot.type) && !extended) extended = p;
        if (number == i + 1) {
            if (IsExtended(slot.type))
                return Name(number) + " is an extended partition; its logical partitions are numbered from 5";
            return take(p);
        }
        if (number == 0 && IsFatPartitionType(slot.type)) return take(p);
    }
    if (!extended) return missing();
    if (auto bad = CheckBounds(*extended, diskSectors)) return *bad;

    // The chain of extended boot records: each holds one logical partition, placed relative to
    // itself, and a link to the next, placed relative to the extended partition.
    std::set<std::uint64_t> visited;
    std::uint64_t ebr = extended->first.value;
    for (int logical = 5; logical < 5 + kMaxLogicalPartitions; ++logical) {
        if (!visited.insert(ebr).second) return "the chain of logical partitions loops back at " + Name(logical);
        Sector record{};
        if (auto bad = ReadSector(disk, ebr, record, "the extended boot record of " + Name(logical))) return *bad;
        if (!HasSignature(record)) return missing();
        Slot here = SlotAt(record, 0), next = SlotAt(record, 1);
        Partition p{logical, here.type, {ebr + here.start}, here.count};
        if (number == logical) return take(p);
        if (number == 0 && IsFatPartitionType(here.type)) return take(p);
        if (!IsExtended(next.type) || (next.start == 0 && next.count == 0)) return missing();
        ebr = extended->first.value + next.start;
        if (ebr >= extended->first.value + extended->sectorCount)
            return "the extended boot record of " + Name(logical + 1) + " lies outside " + Name(extended->number);
    }
    return "the chain of logical partitions is longer than " + std::to_string(kMaxLogicalPartitions);
}

}  // namespace ravelton::platform
