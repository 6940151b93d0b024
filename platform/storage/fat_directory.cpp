#include "platform/storage/fat_directory.h"

#include <vector>

#include "platform/machine/little_endian.h"
#include "platform/storage/fat_table.h"

namespace ravelton::platform {
namespace {

// "NAME    EXT" as DOS shows it: "NAME.EXT", or "NAME" without an extension.
std::string ShownName(const std::array<std::uint8_t, 11>& raw) {
    std::string base(raw.begin(), raw.begin() + 8), ext(raw.begin() + 8, raw.end());
    if (!base.empty() && static_cast<std::uint8_t>(base[0]) == slot::kStoredE5) base[0] = static_cast<char>(slot::kDeleted);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    return ext.empty() ? base : base + "." + ext;
}

// Walks the sectors of a directory, slot by slot; the callback says whether to go on.
class SlotWalk {
public:
    SlotWalk(BlockDevice& device, const FatGeometry& g, const std::function<bool(const StoredEntry&)>& visit)
        : device_(device), g_(g), visit_(visit), sector_(g.bytesPerSector) {}

    // False when the walk is over: the end slot, the caller stopped, or an error.
    bool Sector(std::uint64_t number) {
        if (auto done = device_.Read({number}, sector_); !done) {
            error_ = DosErrorFromDisk(done.error(), Transfer::Read);
            return false;
        }
        for (std::uint32_t at = 0; at + slot::kSize <= g_.bytesPerSector; at += slot::kSize) {
            if (++slots_ > kMaxDirectorySlots) {
                error_ = DosError::GeneralFailure;  // no DOS directory is that long: a loop
                return false;
            }
            StoredEntry entry;
            SlotKind kind = DecodeSlot(std::span(sector_).subspan(at, slot::kSize), g_.type, entry);
            if (kind == SlotKind::End) return false;
            if (kind == SlotKind::Skipped) continue;
            entry.place = {number, at};
            if (!visit_(entry)) return false;
        }
        return true;
    }
    DosError Error() const { return error_; }

private:
    BlockDevice& device_;
    const FatGeometry& g_;
    const std::function<bool(const StoredEntry&)>& visit_;
    std::vector<std::uint8_t> sector_;
    std::uint32_t slots_ = 0;
    DosError error_ = DosError::None;
};

}  // namespace

SlotKind DecodeSlot(std::span<const std::uint8_t> bytes, FatType type, StoredEntry& entry) {
    if (bytes[0] == slot::kEnd) return SlotKind::End;
    std::uint8_t attributes = bytes[slot::kAttributes];
    if (bytes[0] == slot::kDeleted || (attributes & slot::kLongName) == slot::kLongName) return SlotKind::Skipped;
    std::copy_n(bytes.begin(), 11, entry.rawName.begin());
    entry.dos.name = ShownName(entry.rawName);
    entry.dos.attributes = attributes;
    entry.dos.time = static_cast<std::uint16_t>(Le(bytes, slot::kTime, 2));
    entry.dos.date = static_cast<std::uint16_t>(Le(bytes, slot::kDate, 2));
    bool directory = attributes & (attribute::kDirectory | attribute::kVolume);
    entry.dos.size = directory ? 0 : Le(bytes, slot::kFileSize, 4);
    entry.firstCluster = Le(bytes, slot::kCluster, 2);
    if (type == FatType::Fat32) entry.firstCluster |= (Le(bytes, slot::kClusterHigh, 2) & 0x0FFF) << 16;
    return SlotKind::Entry;
}

Expected<void, DosError> ScanDirectory(BlockDevice& device, const FatGeometry& g, std::uint32_t cluster,
                                       const std::function<bool(const StoredEntry&)>& visit) {
    SlotWalk walk(device, g, visit);
    if (cluster == 0 && g.type != FatType::Fat32) {
        for (std::uint64_t s = 0; s < g.rootDirectorySectors; ++s)
            if (!walk.Sector(g.rootDirectorySector + s)) break;
        if (walk.Error() != DosError::None) return Fail(walk.Error());
        return {};
    }
    if (cluster == 0) cluster = g.rootCluster;
    bool over = false;
    ChainEnd end = FatTable(device, g).Walk(cluster, [&](std::uint32_t c) {
        for (std::uint32_t s = 0; s < g.sectorsPerCluster && !over; ++s) over = !walk.Sector(g.ClusterSector(c) + s);
        return !over;
    });
    if (walk.Error() != DosError::None) return Fail(walk.Error());
    if (over) return {};
    switch (end.fault) {
        case ChainFault::None: return {};
        case ChainFault::DiskFailed: return Fail(DosErrorFromDisk(end.disk, Transfer::Read));
        case ChainFault::BrokenLink:
        case ChainFault::Loop: break;
    }
    return Fail(DosError::GeneralFailure);
}

}  // namespace ravelton::platform
