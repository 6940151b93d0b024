#include "platform/storage/guid_partition_table.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/machine/little_endian.h"
#include "platform/storage/crc32.h"
#include "platform/text/utf8.h"

namespace ravelton::platform {
namespace {

constexpr std::uint64_t kDiskSector = 512;
constexpr std::uint32_t kLbaSizes[] = {512, 4096};
constexpr std::uint32_t kHeaderMinimum = 92;
constexpr std::uint32_t kEntryUnit = 128;
// Entries are multiples of 128 bytes; this bound keeps the array read at 4 MiB at most.
constexpr std::uint32_t kEntryMaximum = 4096;

// Header fields, at their byte offsets.
constexpr std::size_t kRevision = 8, kHeaderSize = 12, kHeaderCrc = 16, kMyLba = 24, kAlternateLba = 32, kFirstUsable = 40,
                      kLastUsable = 48, kDiskGuid = 56, kEntriesLba = 72, kEntryCount = 80, kEntrySize = 84, kArrayCrc = 88;
// Entry fields.
constexpr std::size_t kEntryFirst = 32, kEntryLast = 40, kEntryName = 56, kNameUnits = 36;

std::uint64_t Le64(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint64_t{Le(bytes, at, 4)} | std::uint64_t{Le(bytes, at + 4, 4)} << 32;
}

std::string Lba(std::uint64_t lba) { return "LBA " + std::to_string(lba); }
std::string Lbas(std::uint64_t first, std::uint64_t last) {
    return "LBA " + std::to_string(first) + " to " + std::to_string(last);
}

// The disk in sectors of the table's size.
struct Layout {
    BlockDevice& disk;
    std::uint32_t lbaSize;
    std::uint64_t lbaCount;
    std::uint64_t LastLba() const { return lbaCount - 1; }

    // `count` LBAs from `first`, when they are all on the disk.
    bool Read(std::uint64_t first, std::uint64_t count, std::vector<std::uint8_t>& into) const {
        if (first >= lbaCount || count > lbaCount - first) return false;
        into.assign(count * lbaSize, 0);
        return disk.Read({first * (lbaSize / kDiskSector)}, into).has_value();
    }
};

bool HasSignature(const Layout& layout, std::uint64_t lba) {
    std::vector<std::uint8_t> sector;
    return layout.Read(lba, 1, sector) && std::equal(sector.begin(), sector.begin() + 8, "EFI PART");
}

// The header and its entry array as read from one place, checked on their own.
struct Header {
    std::uint64_t myLba = 0, alternateLba = 0, firstUsable = 0, lastUsable = 0, entriesLba = 0;
    std::uint32_t entryCount = 0, entrySize = 0, arrayCrc = 0;
    Guid diskGuid{};
    std::vector<std::uint8_t> array;
};

Expected<Header, std::string> ReadHeader(const Layout& layout, std::uint64_t at) {
    std::vector<std::uint8_t> sector;
    if (!layout.Read(at, 1, sector)) return Fail(std::string("cannot be read"));
    if (!std::equal(sector.begin(), sector.begin() + 8, "EFI PART")) return Fail(std::string("has no signature \"EFI PART\""));
    std::uint32_t revision = Le(sector, kRevision, 4);
    if (revision >> 16 != 1) {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", revision);
        return Fail("has revision " + std::string(text) + "h, not 1.x");
    }
    std::uint32_t size = Le(sector, kHeaderSize, 4);
    if (size < kHeaderMinimum || size > layout.lbaSize)
        return Fail("has a header size of " + std::to_string(size) + ", outside 92 to " + std::to_string(layout.lbaSize));
    std::uint32_t stored = Le(sector, kHeaderCrc, 4);
    PutLe(sector, kHeaderCrc, 0, 4);
    if (Crc32(std::span(sector).first(size)) != stored) return Fail(std::string("fails its CRC32"));
    Header h;
    h.myLba = Le64(sector, kMyLba);
    h.alternateLba = Le64(sector, kAlternateLba);
    h.firstUsable = Le64(sector, kFirstUsable);
    h.lastUsable = Le64(sector, kLastUsable);
    std::copy_n(sector.begin() + kDiskGuid, 16, h.diskGuid.begin());
    h.entriesLba = Le64(sector, kEntriesLba);
    h.entryCount = Le(sector, kEntryCount, 4);
    h.entrySize = Le(sector, kEntrySize, 4);
    h.arrayCrc = Le(sector, kArrayCrc, 4);
    if (h.myLba != at) return Fail("says it lies at " + Lba(h.myLba));
    const std::uint64_t last = layout.LastLba();
    if (h.firstUsable > h.lastUsable)
        return Fail("has its first usable LBA " + std::to_string(h.firstUsable) + " past its last usable LBA " +
                    std::to_string(h.lastUsable));
    if (h.lastUsable >= last)
        return Fail("has usable LBAs up to " + std::to_string(h.lastUsable) + ", which reach the backup header at " + Lba(last) +
                    " or pass the end of the disk");
    if (h.firstUsable < 2)
        return Fail("has usable LBAs from " + std::to_string(h.firstUsable) + ", over the primary header at LBA 1");
    if (h.entrySize < kEntryUnit || h.entrySize % kEntryUnit != 0 || h.entrySize > kEntryMaximum)
        return Fail("has an entry size of " + std::to_string(h.entrySize) + ", not a multiple of 128 from 128 to " +
                    std::to_string(kEntryMaximum));
    if (h.entryCount > kMaxGptEntries)
        return Fail("has " + std::to_string(h.entryCount) + " entries, more than " + std::to_string(kMaxGptEntries));
    if (h.entryCount == 0) return h;
    const std::uint64_t bytes = std::uint64_t{h.entryCount} * h.entrySize;
    const std::uint64_t lbas = (bytes + layout.lbaSize - 1) / layout.lbaSize;
    if (h.entriesLba >= layout.lbaCount || lbas > layout.lbaCount - h.entriesLba)
        return Fail("has its entry array at " + Lba(h.entriesLba) + " (" + std::to_string(lbas) +
                    " LBAs), past the end of the disk (" + std::to_string(layout.lbaCount) + " LBAs)");
    const std::uint64_t arrayLast = h.entriesLba + lbas - 1;
    auto holds = [&](std::uint64_t lba) { return h.entriesLba <= lba && lba <= arrayLast; };
    std::string where = "has its entry array at " + Lbas(h.entriesLba, arrayLast);
    if (holds(0)) return Fail(where + ", over the protective MBR at LBA 0");
    if (holds(1)) return Fail(where + ", over the primary header at LBA 1");
    if (holds(last)) return Fail(where + ", over the backup header at " + Lba(last));
    if (h.entriesLba <= h.lastUsable && h.firstUsable <= arrayLast)
        return Fail(where + ", inside the usable " + Lbas(h.firstUsable, h.lastUsable));
    if (!layout.Read(h.entriesLba, lbas, h.array)) return Fail("has an entry array that cannot be read");
    h.array.resize(bytes);
    if (Crc32(h.array) != h.arrayCrc) return Fail(std::string("has an entry array that fails its CRC32"));
    return h;
}

// Two valid headers of one disk agree, or the first field in which they differ.
Expected<void, std::string> Agreement(const Header& primary, const Header& backup) {
    struct Field {
        const char* name;
        std::uint64_t inPrimary, inBackup;
    };
    const Field fields[] = {
        {"first usable LBA", primary.firstUsable, backup.firstUsable},
        {"last usable LBA", primary.lastUsable, backup.lastUsable},
        {"number of entries", primary.entryCount, backup.entryCount},
        {"entry size", primary.entrySize, backup.entrySize},
        {"entry array CRC32", primary.arrayCrc, backup.arrayCrc},
        {"LBA of the backup header", primary.alternateLba, backup.myLba},
        {"LBA of the primary header", primary.myLba, backup.alternateLba},
    };
    for (const Field& f : fields)
        if (f.inPrimary != f.inBackup)
            return Fail(std::string(f.name) + " is " + std::to_string(f.inPrimary) + " in the primary and " +
                        std::to_string(f.inBackup) + " in the backup");
    if (primary.diskGuid != backup.diskGuid) return Fail(std::string("disk GUID differs"));
    return {};
}

// UTF-16LE to UTF-8, up to the first NUL.
std::string NameText(std::span<const std::uint8_t> units) {
    std::string text;
    auto put = [&](char32_t c) { text += Utf8(IsControl(c) ? char32_t{0xFFFD} : c); };
    for (std::size_t i = 0; i < kNameUnits; ++i) {
        std::uint32_t unit = Le(units, 2 * i, 2);
        if (unit == 0) break;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < kNameUnits) {
            std::uint32_t low = Le(units, 2 * i + 2, 2);
            if (low >= 0xDC00 && low < 0xE000) {
                put(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        put(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
    }
    return text;
}

std::string Named(int number) { return "GPT partition " + std::to_string(number); }

// Every used entry inside the usable LBAs, none ending before it starts, no two overlapping.
Expected<std::vector<GptEntry>, std::string> UsedEntries(const Header& h) {
    std::vector<GptEntry> used;
    for (std::uint32_t i = 0; i < h.entryCount; ++i) {
        std::span<const std::uint8_t> entry = std::span(h.array).subspan(std::size_t{i} * h.entrySize, kEntryUnit);
        GptEntry e;
        e.number = static_cast<int>(i) + 1;
        std::copy_n(entry.begin(), 16, e.type.begin());
        if (e.type == Guid{}) continue;
        e.firstLba = Le64(entry, kEntryFirst);
        e.lastLba = Le64(entry, kEntryLast);
        e.name = NameText(entry.subspan(kEntryName, 2 * kNameUnits));
        if (e.lastLba < e.firstLba)
            return Fail(Named(e.number) + " ends at " + Lba(e.lastLba) + ", before it starts at " + Lba(e.firstLba));
        if (e.firstLba < h.firstUsable || e.lastLba > h.lastUsable)
            return Fail(Named(e.number) + " (" + Lbas(e.firstLba, e.lastLba) + ") lies outside the usable " +
                        Lbas(h.firstUsable, h.lastUsable));
        used.push_back(std::move(e));
    }
    std::vector<const GptEntry*> order;
    for (const GptEntry& e : used) order.push_back(&e);
    std::sort(order.begin(), order.end(), [](const GptEntry* a, const GptEntry* b) { return a->firstLba < b->firstLba; });
    for (std::size_t i = 1; i < order.size(); ++i) {
        const GptEntry& a = *order[i - 1];
        const GptEntry& b = *order[i];
        if (b.firstLba <= a.lastLba) {
            const GptEntry& low = a.number < b.number ? a : b;
            const GptEntry& high = a.number < b.number ? b : a;
            return Fail("GPT partitions " + std::to_string(low.number) + " and " + std::to_string(high.number) + " overlap (" +
                        Lbas(low.firstLba, low.lastLba) + " and " + Lbas(high.firstLba, high.lastLba) + ")");
        }
    }
    return used;
}

}  // namespace

std::string GuidText(const Guid& g) {
    char text[40];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", g[3], g[2], g[1],
                  g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    return text;
}

Expected<GptTable, std::string> ReadGuidPartitionTable(BlockDevice& disk) {
    if (disk.SectorSize() != kDiskSector) return Fail(std::string("GPT is read on disks of 512-byte sectors only"));
    // An image does not say its sector size: the header's place does.
    std::optional<Layout> layout;
    for (bool backup : {false, true}) {
        for (std::uint32_t size : kLbaSizes) {
            Layout candidate{disk, size, disk.SectorCount() / (size / kDiskSector)};
            if (layout || candidate.lbaCount < 3) continue;
            if (HasSignature(candidate, backup ? candidate.LastLba() : 1)) layout.emplace(candidate);
        }
    }
    if (!layout)
        return Fail(
            std::string("the MBR's protective entry (EEh) says GPT, but no GPT header lies at LBA 1 or at the "
                        "last LBA, for sectors of 512 or 4096 bytes"));
    const std::uint64_t last = layout->LastLba();
    auto primary = ReadHeader(*layout, 1);
    auto backup = ReadHeader(*layout, last);
    const std::string backupName = "the backup GPT header at " + Lba(last);
    GptTable table;
    table.lbaSize = layout->lbaSize;
    const Header* chosen = nullptr;
    if (primary) {
        chosen = &*primary;
        if (backup) {
            if (auto agree = Agreement(*primary, *backup); !agree)
                return Fail(backupName + " disagrees with the primary: its " + agree.error());
        } else {
            table.notice = backupName + " " + backup.error() + "; the primary header is used";
        }
    } else if (backup) {
        chosen = &*backup;
        table.notice = "the primary GPT header at LBA 1 " + primary.error() + "; " + backupName + " is used";
    } else {
        return Fail("neither GPT header can be used: the primary at LBA 1 " + primary.error() + "; the backup at " + Lba(last) +
                    " " + backup.error());
    }
    table.entryCount = chosen->entryCount;
    table.used = TRY(UsedEntries(*chosen));
    return table;
}

}  // namespace ravelton::platform
