#include "platform/storage/fat_file.h"

#include <algorithm>
#include <vector>

#include "platform/machine/little_endian.h"
#include "platform/storage/cluster_holders.h"
#include "platform/storage/fat_table.h"

namespace ravelton::platform {

namespace {

// The runs of the first `limit` clusters of the chain from `first`.
ChainEnd CollectRuns(FatTable& fat, std::uint32_t first, std::uint32_t limit, std::vector<ClusterRun>& runs) {
    std::uint32_t taken = 0;
    if (limit == 0) return {};
    return fat.Walk(
        first,
        [&](std::uint32_t cluster) {
            AppendCluster(runs, cluster);
            return ++taken < limit;
        },
        limit);
}

}  // namespace

FatFile::FatFile(BlockDevice& device, const FatGeometry& g, const StoredEntry& entry, bool canRead, bool canWrite, Now now,
                 std::vector<Extent> extents)
    : device_(device),
      g_(g),
      entry_(entry),
      canRead_(canRead),
      canWrite_(canWrite),
      now_(std::move(now)),
      clusterBytes_(g.sectorsPerCluster * g.bytesPerSector),
      needed_(g.ClustersFor(entry.dos.size)),
      extents_(std::move(extents)),
      stamp_{entry.dos.date, entry.dos.time} {}

std::vector<FatFile::Extent> FatFile::ExtentsOf(const std::vector<ClusterRun>& runs) {
    std::vector<Extent> extents;
    extents.reserve(runs.size());
    std::uint32_t index = 0;
    for (const ClusterRun& run : runs) {
        extents.push_back({index, run.first, run.count});
        index += run.count;
    }
    return extents;
}

Expected<std::unique_ptr<OpenFile>, DosError> FatFile::Open(BlockDevice& device, const FatGeometry& g, const StoredEntry& entry,
                                                            bool canRead, bool canWrite, Now now) {
    std::uint32_t needed = g.ClustersFor(entry.dos.size);
    std::vector<ClusterRun> runs;
    if (entry.firstCluster != 0 || needed > 0) {
        // The whole chain is walked, past the clusters the size takes, so a loop is found; all of
        // it is looked for in a directory's clusters, which would show (and let a write change)
        // the directory's entries as the file's bytes: a damaged chain, as a loop is.
        std::vector<ClusterRun> chain;
        std::uint32_t taken = 0;
        ChainEnd end = FatTable(device, g).Walk(
            entry.firstCluster,
            [&](std::uint32_t cluster) {
                AppendCluster(chain, cluster);
                if (taken++ < needed) AppendCluster(runs, cluster);
                return true;
            },
            needed);
        if (end.fault == ChainFault::DiskFailed) return Fail(DosErrorFromDisk(end.disk, Transfer::Read));
        if (entry.firstCluster != 0 && TRY(OtherHolder(device, g, std::move(chain), entry.place, false)))
            return Fail(DosError::GeneralFailure);
        if (end.fault != ChainFault::None || end.clusters < needed) return Fail(DosError::GeneralFailure);
    }
    return std::unique_ptr<OpenFile>(new FatFile(device, g, entry, canRead, canWrite, std::move(now), ExtentsOf(runs)));
}

Expected<void, DosError> FatFile::Rechain(FatTable& fat) {
    std::vector<ClusterRun> runs;
    ChainEnd end = CollectRuns(fat, entry_.firstCluster, needed_, runs);
    extents_.clear();
    checked_ = 0;
    if (end.fault == ChainFault::DiskFailed) return Fail(DosErrorFromDisk(end.disk, Transfer::Read));
    std::vector<ClusterRun> sorted = runs;
    std::sort(sorted.begin(), sorted.end(), [](const ClusterRun& x, const ClusterRun& y) { return x.first < y.first; });
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i - 1].first + sorted[i - 1].count > sorted[i].first) return {};
    extents_ = ExtentsOf(runs);
    return {};
}

Expected<void, DosError> FatFile::Follow(FatTable& fat, std::uint32_t first, std::uint32_t last) {
    std::uint32_t from = first < checked_ ? 0 : checked_;
    bool changed = last >= ClustersKept();
    if (!changed) {
        auto extent = std::upper_bound(extents_.begin(), extents_.end(), from,
                                       [](std::uint32_t i, const Extent& e) { return i < e.index; }) -
                      1;
        std::uint32_t cluster = extent->cluster + (from - extent->index);
        for (std::uint32_t i = from + 1; i <= last && !changed; ++i) {
            if (i == extent->index + extent->count) ++extent;
            std::uint32_t next = extent->cluster + (i - extent->index);
            auto entry = fat.Get(cluster);
            if (!entry) return Fail(DosErrorFromDisk(entry.error(), Transfer::Read));
            const FatEntry& e = *entry;
            changed = e.kind != FatEntry::Kind::Next || e.next != next;
            cluster = next;
        }
    }
    if (changed) {
        TRY(Rechain(fat));
        if (last >= ClustersKept()) return Fail(DosError::GeneralFailure);
    }
    checked_ = last;
    return {};
}

Expected<std::vector<FatFile::Piece>, DosError> FatFile::PiecesOf(std::uint32_t position, std::uint32_t length) {
    std::vector<Piece> pieces;
    if (length == 0) return pieces;
    FatTable fat(device_, g_);
    std::uint64_t end = std::uint64_t{position} + length;
    TRY(Follow(fat, position / clusterBytes_, static_cast<std::uint32_t>((end - 1) / clusterBytes_)));
    auto extent = std::upper_bound(extents_.begin(), extents_.end(), position / clusterBytes_,
                                   [](std::uint32_t i, const Extent& e) { return i < e.index; }) -
                  1;
    for (std::uint64_t at = position; at < end; ++extent) {
        std::uint64_t extentStart = std::uint64_t{extent->index} * clusterBytes_;
        std::uint64_t extentEnd = extentStart + std::uint64_t{extent->count} * clusterBytes_;
        std::uint64_t inExtent = at - extentStart;
        Piece piece;
        piece.length = static_cast<std::uint32_t>(std::min(end, extentEnd) - at);
        piece.firstSector = g_.ClusterSector(extent->cluster) + inExtent / g_.bytesPerSector;
        piece.skip = static_cast<std::uint32_t>(inExtent % g_.bytesPerSector);
        piece.sectors = (piece.skip + piece.length + g_.bytesPerSector - 1) / g_.bytesPerSector;
        pieces.push_back(piece);
        at += piece.length;
    }
    return pieces;
}

Expected<std::uint16_t, DosError> FatFile::Read(std::span<std::uint8_t> into) {
    if (!canRead_) return Fail(DosError::AccessDenied);
    if (position_ >= entry_.dos.size) return std::uint16_t{0};
    auto total = static_cast<std::uint32_t>(std::min<std::uint64_t>(into.size(), entry_.dos.size - position_));
    const auto pieces = TRY(PiecesOf(position_, total));
    std::uint32_t done = 0;
    for (const Piece& p : pieces) {
        std::span<std::uint8_t> target = into.subspan(done, p.length);
        // Whole sectors go straight into the caller's bytes; a piece cut inside a sector through a buffer.
        if (p.skip == 0 && p.length % g_.bytesPerSector == 0) {
            TRY(AsDosResult(device_.Read({p.firstSector}, target), Transfer::Read));
        } else {
            partial_.resize(std::size_t{p.sectors} * g_.bytesPerSector);
            TRY(AsDosResult(device_.Read({p.firstSector}, partial_), Transfer::Read));
            std::copy_n(partial_.begin() + p.skip, p.length, target.begin());
        }
        done += p.length;
    }
    position_ += total;
    return static_cast<std::uint16_t>(total);
}

Expected<std::uint16_t, DosError> FatFile::Write(std::span<const std::uint8_t> bytes) {
    if (!canWrite_) return Fail(DosError::AccessDenied);
    if (device_.ReadOnly()) return Fail(DosError::WriteProtected);
    // No allocation here: a write that would grow the file, or (with no bytes) cut it, is refused.
    if (bytes.empty() && position_ != entry_.dos.size) return Fail(DosError::AccessDenied);
    if (bytes.empty()) return std::uint16_t{0};
    if (std::uint64_t{position_} + bytes.size() > entry_.dos.size) return Fail(DosError::AccessDenied);
    auto total = static_cast<std::uint32_t>(bytes.size());
    // Every piece is found before anything is written, so a broken chain changes nothing.
    const auto pieces = TRY(PiecesOf(position_, total));
    TRY(RefuseShared(position_, total));
    std::uint32_t done = 0;
    for (const Piece& p : pieces) {
        std::span<const std::uint8_t> source = bytes.subspan(done, p.length);
        if (p.skip != 0 || p.length % g_.bytesPerSector != 0) {
            partial_.resize(std::size_t{p.sectors} * g_.bytesPerSector);
            TRY(AsDosResult(device_.Read({p.firstSector}, partial_), Transfer::Read));
            std::copy(source.begin(), source.end(), partial_.begin() + p.skip);
            source = partial_;
        }
        TRY(AsDosResult(device_.Write({p.firstSector}, source), Transfer::Write));
        written_ = true;
        done += p.length;
    }
    position_ += total;
    return static_cast<std::uint16_t>(total);
}

Expected<void, DosError> FatFile::RefuseShared(std::uint32_t position, std::uint32_t length) {
    const std::optional<ClusterHolder> found = TRY(HolderOf(position, length));
    if (!found) return {};
    sharedWith_ = found->path;
    return Fail(DosError::SharingViolation);
}

// Reads stay possible (a user recovering data needs them); the reader is told whose they are too.
Expected<std::string, DosError> FatFile::OtherHolderAhead(std::uint32_t length) {
    if (position_ >= entry_.dos.size || length == 0) return std::string{};
    const std::optional<ClusterHolder> found = TRY(HolderOf(position_, std::min(length, entry_.dos.size - position_)));
    return found ? found->path : std::string{};
}

Expected<std::optional<ClusterHolder>, DosError> FatFile::HolderOf(std::uint32_t position, std::uint32_t length) {
    std::vector<ClusterRun> touched;
    const std::uint32_t first = position / clusterBytes_;
    const auto last = static_cast<std::uint32_t>((std::uint64_t{position} + length - 1) / clusterBytes_);
    for (const Extent& e : extents_) {
        std::uint32_t from = std::max(first, e.index), to = std::min(last, e.index + e.count - 1);
        if (from <= to) touched.push_back({e.cluster + (from - e.index), to - from + 1});
    }
    return OtherHolder(device_, g_, std::move(touched), entry_.place, true);
}

Expected<std::uint32_t, DosError> FatFile::Seek(std::int32_t offset, int whence) {
    std::int64_t base = whence == 0 ? 0 : whence == 1 ? std::int64_t{position_} : std::int64_t{entry_.dos.size};
    std::int64_t target = whence == 0 ? std::int64_t{static_cast<std::uint32_t>(offset)} : base + offset;
    if (target < 0 || target > 0xFFFFFFFFLL) return Fail(DosError::InvalidFunction);
    position_ = static_cast<std::uint32_t>(target);
    return position_;
}

Expected<void, DosError> FatFile::WriteEntry(Stamp stamp, bool archive) {
    std::vector<std::uint8_t> sector(g_.bytesPerSector);
    TRY(AsDosResult(device_.Read({entry_.place.sector}, sector), Transfer::Read));
    auto at = sector.begin() + entry_.place.offset;
    // Someone (the sector editor) may have changed the directory since the open: only the
    // entry that was opened is stamped.
    if (!std::equal(entry_.rawName.begin(), entry_.rawName.end(), at)) return Fail(DosError::GeneralFailure);
    std::span<std::uint8_t> entry(sector.data() + entry_.place.offset, 32);
    PutLe(entry, slot::kTime, stamp.time, 2);
    PutLe(entry, slot::kDate, stamp.date, 2);
    if (archive) at[slot::kAttributes] |= attribute::kArchive;
    TRY(AsDosResult(device_.Write({entry_.place.sector}, sector), Transfer::Write));
    stamp_ = stamp;
    return {};
}

Expected<void, DosError> FatFile::SetStamp(Stamp stamp) {
    if (device_.ReadOnly()) return Fail(DosError::WriteProtected);
    TRY(WriteEntry(stamp, false));
    stampSet_ = true;  // the close keeps the stamp the program set
    return {};
}

Expected<void, DosError> FatFile::Close() {
    if (!written_ || stampSet_) return {};
    written_ = false;
    DosStamp now = now_();
    return WriteEntry({now.date, now.time}, true);
}

}  // namespace ravelton::platform
