#include "platform/storage/partition_table.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "platform/machine/little_endian.h"
#include "platform/storage/boot_sector.h"

namespace ravelton::platform {
namespace {

constexpr std::size_t kTable = 446;
constexpr std::uint8_t kProtective = 0xEE;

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

// Linux reads a disk as GPT when any slot is protective, whatever the others hold.
bool HasProtectiveSlot(std::span<const std::uint8_t> mbr) {
    for (int i = 0; i < 4; ++i)
        if (SlotAt(mbr, i).type == kProtective) return true;
    return false;
}

Partition MbrPartition(int number, std::uint8_t type, std::uint64_t first, std::uint64_t count) {
    Partition p;
    p.number = number;
    p.type = type;
    p.first = {first};
    p.sectorCount = count;
    return p;
}

std::string Name(int number) { return "partition " + std::to_string(number); }

// The checks a partition taken from the table must pass.
Expected<void, std::string> CheckBounds(const Partition& p, std::uint64_t diskSectors) {
    if (p.type == 0 || p.sectorCount == 0) return Fail(Name(p.number) + " is empty");
    std::uint64_t end = p.first.value + p.sectorCount;
    if (end > 0x100000000ull)
        return Fail(Name(p.number) + ": its start " + std::to_string(p.first.value) + " and size " +
                    std::to_string(p.sectorCount) + " wrap past 2^32 sectors");
    if (end > diskSectors)
        return Fail(Name(p.number) + " ends at sector " + std::to_string(end) + ", past the end of the disk (" +
                    std::to_string(diskSectors) + " sectors)");
    return {};
}

using Sector = std::array<std::uint8_t, 512>;

Expected<void, std::string> ReadSector(BlockDevice& disk, std::uint64_t at, Sector& into, const std::string& what) {
    if (!disk.Read({at}, into)) return Fail("cannot read " + what + " at sector " + std::to_string(at));
    return {};
}

// Shows `visit` the slots 1 to 4, then the logical partitions along the extended chain, until
// it answers true. The reason when the chain breaks before that; its end is no failure.
Expected<void, std::string> WalkMbr(BlockDevice& disk, const Sector& mbr, const std::function<bool(const Partition&)>& visit) {
    std::optional<Partition> extended;
    for (int i = 0; i < 4; ++i) {
        Slot slot = SlotAt(mbr, i);
        Partition p = MbrPartition(i + 1, slot.type, slot.start, slot.count);
        if (IsExtended(slot.type) && !extended) extended = p;
        if (visit(p)) return {};
    }
    if (!extended) return {};
    TRY(CheckBounds(*extended, disk.SectorCount()));

    // The chain of extended boot records: each holds one logical partition, placed relative to
    // itself, and a link to the next, placed relative to the extended partition.
    std::set<std::uint64_t> visited;
    std::uint64_t ebr = extended->first.value;
    for (int logical = 5; logical < 5 + kMaxLogicalPartitions; ++logical) {
        if (!visited.insert(ebr).second) return Fail("the chain of logical partitions loops back at " + Name(logical));
        Sector record{};
        TRY(ReadSector(disk, ebr, record, "the extended boot record of " + Name(logical)));
        if (!HasSignature(record)) return {};
        Slot here = SlotAt(record, 0), next = SlotAt(record, 1);
        if (visit(MbrPartition(logical, here.type, ebr + here.start, here.count))) return {};
        if (!IsExtended(next.type) || (next.start == 0 && next.count == 0)) return {};
        ebr = extended->first.value + next.start;
        if (ebr >= extended->first.value + extended->sectorCount)
            return Fail("the extended boot record of " + Name(logical + 1) + " lies outside " + Name(extended->number));
    }
    return Fail("the chain of logical partitions is longer than " + std::to_string(kMaxLogicalPartitions));
}

Expected<Partition, std::string> FindMbrPartition(BlockDevice& disk, const Sector& mbr, int number) {
    std::optional<Partition> found;
    TRY(WalkMbr(disk, mbr, [&](const Partition& p) {
        if (p.number == number || (number == 0 && IsFatPartitionType(p.type))) found = p;
        return found.has_value();
    }));
    if (!found) {
        if (number == 0) return Fail(std::string("the partition table holds no FAT partition"));
        return Fail(Name(number) + " does not exist");
    }
    if (IsExtended(found->type) && found->number <= 4)
        return Fail(Name(number) + " is an extended partition; its logical partitions are numbered from 5");
    TRY(CheckBounds(*found, disk.SectorCount()));
    return *found;
}

Partition FromGpt(const GptEntry& e, std::uint32_t lbaSize) {
    const std::uint64_t ratio = lbaSize / 512;
    Partition p;
    p.number = e.number;
    p.first = {e.firstLba * ratio};
    p.sectorCount = (e.lastLba - e.firstLba + 1) * ratio;
    p.scheme = PartitionScheme::Gpt;
    p.lbaSize = lbaSize;
    p.name = e.name;
    p.typeGuid = e.type;
    return p;
}

// A GPT says nothing reliable of a FAT volume in its types: what the partition holds decides.
bool HoldsFatBootSector(BlockDevice& disk, const Partition& p) {
    Sector boot{};
    return disk.Read(p.first, boot).has_value() && ParseBootSector(boot, p.sectorCount * 512).has_value();
}

Expected<FoundPartition, std::string> FindGptPartition(BlockDevice& disk, int number) {
    const GptTable table = TRY(ReadGuidPartitionTable(disk));
    if (number > static_cast<int>(table.entryCount))
        return Fail("GPT partition " + std::to_string(number) + " does not exist (the table has " +
                    std::to_string(table.entryCount) + " entries)");
    for (const GptEntry& e : table.used) {
        Partition p = FromGpt(e, table.lbaSize);
        if (e.number == number || (number == 0 && HoldsFatBootSector(disk, p))) return FoundPartition{p, table.notice};
    }
    if (number == 0) return Fail(std::string("the partition table holds no FAT partition"));
    return Fail("GPT partition " + std::to_string(number) + " is empty");
}

Expected<void, std::string> ReadMbr(BlockDevice& disk, Sector& mbr) {
    if (disk.SectorSize() != 512) return Fail(std::string("partition tables are read on disks of 512-byte sectors only"));
    TRY(ReadSector(disk, 0, mbr, "the partition table"));
    if (!LooksLikePartitionTable(mbr)) return Fail(std::string("there is no partition table in sector 0"));
    return {};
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

Expected<FoundPartition, std::string> FindPartition(BlockDevice& disk, int number) {
    if (number < 0) return Fail(Name(number) + " does not exist");
    Sector mbr{};
    TRY(ReadMbr(disk, mbr));
    if (HasProtectiveSlot(mbr)) return FindGptPartition(disk, number);
    return FoundPartition{TRY(FindMbrPartition(disk, mbr, number)), {}};
}

Expected<FoundPartitions, std::string> FindFatPartitions(BlockDevice& disk) {
    Sector mbr{};
    TRY(ReadMbr(disk, mbr));
    FoundPartitions found;
    if (HasProtectiveSlot(mbr)) {
        const GptTable table = TRY(ReadGuidPartitionTable(disk));
        found.notice = table.notice;
        for (const GptEntry& e : table.used)
            if (Partition p = FromGpt(e, table.lbaSize); HoldsFatBootSector(disk, p)) found.partitions.push_back(p);
    } else {
        TRY(WalkMbr(disk, mbr, [&](const Partition& p) {
            if (IsFatPartitionType(p.type)) found.partitions.push_back(p);
            return false;
        }));
        for (const Partition& p : found.partitions) TRY(CheckBounds(p, disk.SectorCount()));
    }
    if (found.partitions.empty()) return Fail(std::string("the partition table holds no FAT partition"));
    return found;
}

}  // namespace ravelton::platform
