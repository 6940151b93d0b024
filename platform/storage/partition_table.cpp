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

// Shows `visit` the slots 1 to 4, then the logical partitions along the extended chain, until
// it answers true. The reason when the chain breaks before that; its end is no failure.
std::optional<std::string> WalkMbr(BlockDevice& disk, const Sector& mbr, const std::function<bool(const Partition&)>& visit) {
    std::optional<Partition> extended;
    for (int i = 0; i < 4; ++i) {
        Slot slot = SlotAt(mbr, i);
        Partition p = MbrPartition(i + 1, slot.type, slot.start, slot.count);
        if (IsExtended(slot.type) && !extended) extended = p;
        if (visit(p)) return std::nullopt;
    }
    if (!extended) return std::nullopt;
    if (auto bad = CheckBounds(*extended, disk.SectorCount())) return *bad;

    // The chain of extended boot records: each holds one logical partition, placed relative to
    // itself, and a link to the next, placed relative to the extended partition.
    std::set<std::uint64_t> visited;
    std::uint64_t ebr = extended->first.value;
    for (int logical = 5; logical < 5 + kMaxLogicalPartitions; ++logical) {
        if (!visited.insert(ebr).second) return "the chain of logical partitions loops back at " + Name(logical);
        Sector record{};
        if (auto bad = ReadSector(disk, ebr, record, "the extended boot record of " + Name(logical))) return *bad;
        if (!HasSignature(record)) return std::nullopt;
        Slot here = SlotAt(record, 0), next = SlotAt(record, 1);
        if (visit(MbrPartition(logical, here.type, ebr + here.start, here.count))) return std::nullopt;
        if (!IsExtended(next.type) || (next.start == 0 && next.count == 0)) return std::nullopt;
        ebr = extended->first.value + next.start;
        if (ebr >= extended->first.value + extended->sectorCount)
            return "the extended boot record of " + Name(logical + 1) + " lies outside " + Name(extended->number);
    }
    return "the chain of logical partitions is longer than " + std::to_string(kMaxLogicalPartitions);
}

std::variant<Partition, std::string> FindMbrPartition(BlockDevice& disk, const Sector& mbr, int number) {
    std::optional<Partition> found;
    auto broken = WalkMbr(disk, mbr, [&](const Partition& p) {
        if (p.number == number || (number == 0 && IsFatPartitionType(p.type))) found = p;
        return found.has_value();
    });
    if (broken) return *broken;
    if (!found) {
        if (number == 0) return std::string("the partition table holds no FAT partition");
        return Name(number) + " does not exist";
    }
    if (IsExtended(found->type) && found->number <= 4)
        return Name(number) + " is an extended partition; its logical partitions are numbered from 5";
    if (auto bad = CheckBounds(*found, disk.SectorCount())) return *bad;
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
    return !disk.Read(p.first, boot) && std::holds_alternative<FatGeometry>(ParseBootSector(boot, p.sectorCount * 512));
}

std::variant<GptTable, std::string> ReadGpt(BlockDevice& disk, std::string* notice) {
    auto table = ReadGuidPartitionTable(disk);
    if (auto* read = std::get_if<GptTable>(&table); read && notice) *notice = read->notice;
    return table;
}

std::variant<Partition, std::string> FindGptPartition(BlockDevice& disk, int number, std::string* notice) {
    auto read = ReadGpt(disk, notice);
    if (auto* why = std::get_if<std::string>(&read)) return *why;
    const GptTable& table = std::get<GptTable>(read);
    if (number > static_cast<int>(table.entryCount))
        return "GPT partition " + std::to_string(number) + " does not exist (the table has " +
               std::to_string(table.entryCount) + " entries)";
    for (const GptEntry& e : table.used) {
        Partition p = FromGpt(e, table.lbaSize);
        if (e.number == number || (number == 0 && HoldsFatBootSector(disk, p))) return p;
    }
    if (number == 0) return std::string("the partition table holds no FAT partition");
    return "GPT partition " + std::to_string(number) + " is empty";
}

std::optional<std::string> ReadMbr(BlockDevice& disk, Sector& mbr) {
    if (disk.SectorSize() != 512) return std::string("partition tables are read on disks of 512-byte sectors only");
    if (auto bad = ReadSector(disk, 0, mbr, "the partition table")) return *bad;
    if (!LooksLikePartitionTable(mbr)) return std::string("there is no partition table in sector 0");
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

std::variant<Partition, std::string> FindPartition(BlockDevice& disk, int number, std::string* notice) {
    if (number < 0) return Name(number) + " does not exist";
    Sector mbr{};
    if (auto bad = ReadMbr(disk, mbr)) return *bad;
    if (HasProtectiveSlot(mbr)) return FindGptPartition(disk, number, notice);
    return FindMbrPartition(disk, mbr, number);
}

std::variant<std::vector<Partition>, std::string> FindFatPartitions(BlockDevice& disk, std::string* notice) {
    Sector mbr{};
    if (auto bad = ReadMbr(disk, mbr)) return *bad;
    std::vector<Partition> found;
    if (HasProtectiveSlot(mbr)) {
        auto read = ReadGpt(disk, notice);
        if (auto* why = std::get_if<std::string>(&read)) return *why;
        const GptTable& table = std::get<GptTable>(read);
        for (const GptEntry& e : table.used)
            if (Partition p = FromGpt(e, table.lbaSize); HoldsFatBootSector(disk, p)) found.push_back(p);
    } else {
        auto broken = WalkMbr(disk, mbr, [&](const Partition& p) {
            if (IsFatPartitionType(p.type)) found.push_back(p);
            return false;
        });
        if (broken) return *broken;
        for (const Partition& p : found)
            if (auto bad = CheckBounds(p, disk.SectorCount())) return *bad;
    }
    if (found.empty()) return std::string("the partition table holds no FAT partition");
    return found;
}

}  // namespace ravelton::platform
