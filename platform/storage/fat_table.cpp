#include "platform/storage/fat_table.h"

#include <algorithm>

#include "platform/machine/little_endian.h"

namespace ravelton::platform {

FatEntry FatTable::Classify(std::uint32_t value) const {
    struct Marks {
        std::uint32_t bad, firstEnd;
    };
    static constexpr Marks kMarks[] = {{0xFF7, 0xFF8}, {0xFFF7, 0xFFF8}, {0x0FFFFFF7, 0x0FFFFFF8}};
    const Marks& marks = kMarks[static_cast<int>(g_.type)];
    if (value == 0) return {FatEntry::Kind::Free, value};
    if (value >= marks.firstEnd) return {FatEntry::Kind::End, value};
    if (value == marks.bad) return {FatEntry::Kind::Bad, value};
    if (value >= 2 && value <= g_.MaxCluster()) return {FatEntry::Kind::Next, value};
    return {FatEntry::Kind::Invalid, value};
}

std::uint64_t FatTable::EntryOffset(std::uint32_t cluster) const {
    switch (g_.type) {
        case FatType::Fat12: return std::uint64_t{cluster} * 3 / 2;
        case FatType::Fat16: return std::uint64_t{cluster} * 2;
        case FatType::Fat32: return std::uint64_t{cluster} * 4;
    }
    return 0;
}

std::uint64_t FatTable::EntrySector(std::uint32_t cluster) const {
    return g_.FatSector(g_.activeFat) + EntryOffset(cluster) / g_.bytesPerSector;
}

Expected<FatEntry, DiskError> FatTable::Get(std::uint32_t cluster) {
    if (cluster < 2 || cluster > g_.MaxCluster()) return Fail(disk_error::kSectorNotFound);
    const std::uint64_t offset = EntryOffset(cluster);
    std::uint32_t size = g_.bytesPerSector;
    std::uint64_t sector = g_.FatSector(g_.activeFat) + offset / size;
    std::size_t at = static_cast<std::size_t>(offset % size);
    // A FAT12 entry can straddle two sectors; both are needed then (entries are at most 4 bytes).
    std::size_t width = g_.type == FatType::Fat32 ? 4 : 2;
    TRY(Load(sector, at + width > size ? 2 : 1));
    const std::uint8_t* bytes = kept_ + (sector - windowFirst_) * size;
    std::uint32_t raw = Le({bytes, at + width}, at, static_cast<int>(width));
    switch (g_.type) {
        case FatType::Fat12: raw = (cluster & 1) ? raw >> 4 : raw & 0x0FFF; break;
        case FatType::Fat16: break;
        case FatType::Fat32: raw &= 0x0FFFFFFF; break;
    }
    return Classify(raw);
}

Expected<void, DiskError> FatTable::Load(std::uint64_t first, std::size_t count) {
    auto kept = [&](std::uint64_t s) { return s >= windowFirst_ && s - windowFirst_ < windowSectors_; };
    if (kept(first) && kept(first + count - 1)) return {};
    std::size_t size = g_.bytesPerSector;
    // A walk along consecutive clusters reads the FAT sectors it expects to need together; where
    // one of them cannot be read, only those needed now are.
    const std::uint64_t ahead = aheadTo_ >= first ? std::min(aheadTo_ - first + 1, kAheadSectors) : 0;
    if (ahead > count) {
        aheadWindow_.resize(static_cast<std::size_t>(ahead) * size);
        windowSectors_ = 0;
        if (volume_.Read({first}, aheadWindow_)) {
            kept_ = aheadWindow_.data();
            windowFirst_ = first;
            windowSectors_ = static_cast<std::size_t>(ahead);
            return {};
        }
    }
    std::span<std::uint8_t> window(window_.data(), 2 * size);
    std::size_t reuse = 0;
    // Going on past the window's last sector: keep that one, read the next.
    if (count == 2 && kept(first)) {
        std::copy_n(kept_ + (first - windowFirst_) * size, size, window.begin());
        reuse = 1;
    }
    kept_ = window_.data();
    windowSectors_ = 0;  // a failed read leaves nothing kept
    TRY(volume_.Read({first + reuse}, window.subspan(reuse * size, (count - reuse) * size)));
    windowFirst_ = first;
    windowSectors_ = count;
    return {};
}

ChainEnd FatTable::Walk(std::uint32_t first, const std::function<bool(std::uint32_t)>& visit, std::uint32_t expected) {
    windowSectors_ = 0;  // a walk sees the FAT as it is now
    struct Ahead {
        std::uint64_t& to;
        ~Ahead() { to = 0; }
    } ahead{aheadTo_};
    ChainEnd end;
    if (first < 2 || first > g_.MaxCluster()) return {ChainFault::BrokenLink, 0, {}};
    std::uint32_t cluster = first;
    while (true) {
        if (end.clusters >= g_.clusterCount) return {ChainFault::Loop, end.clusters, {}};
        ++end.clusters;
        if (!visit(cluster)) return end;
        // The rest of the expected chain, were it consecutive from here.
        const std::uint64_t rest = expected >= end.clusters ? expected - end.clusters : 0;
        aheadTo_ = rest > 0 && cluster + rest <= g_.MaxCluster() ? EntrySector(static_cast<std::uint32_t>(cluster + rest)) : 0;
        auto entry = Get(cluster);
        if (!entry) return {ChainFault::DiskFailed, end.clusters, entry.error()};
        const FatEntry& e = *entry;
        if (e.kind == FatEntry::Kind::End) return end;
        if (e.kind != FatEntry::Kind::Next) return {ChainFault::BrokenLink, end.clusters, {}};
        cluster = e.next;
    }
}

}  // namespace ravelton::platform
