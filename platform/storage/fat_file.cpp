#include "platform/storage/fat_file.h"

#include <algorithm>
#include <vector>

#include "platform/storage/fat_table.h"
#include "platform/machine/little_endian.h"

namespace ravelton::platform {

FatFile::FatFile(BlockDevice& device, const FatGeometry& g, const StoredEntry& entry, bool canRead, bool canWrite, Now now)
    : device_(device),
      g_(g),
      entry_(entry),
      canRead_(canRead),
      canWrite_(canWrite),
      now_(std::move(now)),
      clusterBytes_(g.sectorsPerCluster * g.bytesPerSector),
      cursorCluster_(entry.firstCluster),
      stamp_{entry.dos.date, entry.dos.time} {}

std::variant<std::unique_ptr<OpenFile>, DosError> FatFile::Open(BlockDevice& device, const FatGeometry& g,
                                                               const StoredEntry& entry, bool canRead, bool canWrite,
                                                               Now now) {
    std::uint64_t clusterBytes = std::uint64_t{g.sectorsPerCluster} * g.bytesPerSector;
    std::uint64_t needed = (std::uint64_t{entry.dos.size} + clusterBytes - 1) / clusterBytes;
    if (entry.firstCluster != 0 || needed > 0) {
        ChainEnd end = FatTable(device, g).Walk(entry.firstCluster, [](std::uint32_t) { return true; });
        if (end.fault == ChainFault::DiskFailed) return DosErrorFromDisk(end.disk, Transfer::Read);
        if (end.fault != ChainFault::None || end.clusters < needed) return DosError::GeneralFailure;
    }
    return std::unique_ptr<OpenFile>(new FatFile(device, g, entry, canRead, canWrite, std::move(now)));
}

std::variant<std::uint32_t, DosError> FatFile::ClusterAt(FatTable& fat, std::uint32_t index) {
    if (index < cursorIndex_) {
        cursorIndex_ = 0;
        cursorCluster_ = entry_.firstCluster;
    }
    // The chain was whole at open, but the sector editor may have changed the FAT since: every
    // step is checked again, and there are never more steps than the file has clusters.
    while (cursorIndex_ < index) {
        auto entry = fat.Get(cursorCluster_);
        if (auto* failed = std::get_if<DiskError>(&entry)) return DosErrorFromDisk(*failed, Transfer::Read);
        const FatEntry& e = std::get<FatEntry>(entry);
        if (e.kind != FatEntry::Kind::Next) {
            cursorIndex_ = 0;
            cursorCluster_ = entry_.firstCluster;
            return DosError::GeneralFailure;
        }
        cursorCluster_ = e.next;
        ++cursorIndex_;
    }
    if (cursorCluster_ < 2 || cursorCluster_ > g_.MaxCluster()) return DosError::GeneralFailure;
    return cursorCluster_;
}

std::variant<FatFile::Run, DosError> FatFile::RunAt(FatTable& fat, std::uint32_t position, std::uint32_t length) {
    auto cluster = ClusterAt(fat, position / clusterBytes_);
    if (auto* error = std::get_if<DosError>(&cluster)) return *error;
    std::uint32_t inCluster = position % clusterBytes_;
    Run run;
    run.length = std::min(length, clusterBytes_ - inCluster);
    run.firstSector = g_.ClusterSector(std::get<std::uint32_t>(cluster)) + inCluster / g_.bytesPerSector;
    run.skip = inCluster % g_.bytesPerSector;
    run.sectors = (run.skip + run.length + g_.bytesPerSector - 1) / g_.bytesPerSector;
    return run;
}

std::variant<std::uint16_t, DosError> FatFile::Read(std::span<std::uint8_t> into) {
    if (!canRead_) return DosError::AccessDenied;
    if (position_ >= entry_.dos.size) return std::uint16_t{0};
    auto total = static_cast<std::uint32_t>(std::min<std::uint64_t>(into.size(), entry_.dos.size - position_));
    std::vector<std::uint8_t> buffer;
    FatTable fat(device_, g_);
    for (std::uint32_t done = 0; done < total;) {
        auto run = RunAt(fat, position_ + done, total - done);
        if (auto* error = std::get_if<DosError>(&run)) return *error;
        const Run& r = std::get<Run>(run);
        buffer.resize(std::size_t{r.sectors} * g_.bytesPerSector);
        if (auto failed = device_.Read({r.firstSector}, buffer)) return DosErrorFromDisk(*failed, Transfer::Read);
        std::copy_n(buffer.begin() + r.skip, r.length, into.begin() + done);
        done += r.length;
    }
    position_ += total;
    return static_cast<std::uint16_t>(total);
}

std::variant<std::uint16_t, DosError> FatFile::Write(std::span<const std::uint8_t> bytes) {
    if (!canWrite_) return DosError::AccessDenied;
    if (device_.ReadOnly()) return DosError::WriteProtected;
    // No allocation here: a write that would grow the file, or (with no bytes) cut it, is refused.
    if (bytes.empty()) return position_ == entry_.dos.size ? std::variant<std::uint16_t, DosError>(std::uint16_t{0})
                                                           : DosError::AccessDenied;
    if (std::uint64_t{position_} + bytes.size() > entry_.dos.size) return DosError::AccessDenied;
    auto total = static_cast<std::uint32_t>(bytes.size());
    // Every run is found before anything is written, so a broken chain changes nothing.
    std::vector<Run> runs;
    FatTable fat(device_, g_);
    for (std::uint32_t done = 0; done < total;) {
        auto run = RunAt(fat, position_ + done, total - done);
        if (auto* error = std::get_if<DosError>(&run)) return *error;
        runs.push_back(std::get<Run>(run));
        done += runs.back().length;
    }
    std::vector<std::uint8_t> buffer;
    std::uint32_t done = 0;
    for (const Run& r : runs) {
        buffer.resize(std::size_t{r.sectors} * g_.bytesPerSector);
        bool whole = r.skip == 0 && r.length == buffer.size();
        if (!whole)
            if (auto failed = device_.Read({r.firstSector}, buffer)) return DosErrorFromDisk(*failed, Transfer::Read);
        std::copy_n(bytes.begin() + done, r.length, buffer.begin() + r.skip);
        if (auto failed = device_.Write({r.firstSector}, buffer)) return DosErrorFromDisk(*failed, Transfer::Write);
        written_ = true;
        done += r.length;
    }
    position_ += total;
    return static_cast<std::uint16_t>(total);
}

std::variant<std::uint32_t, DosError> FatFile::Seek(std::int32_t offset, int whence) {
    std::int64_t base = whence == 0 ? 0 : whence == 1 ? std::int64_t{position_} : std::int64_t{entry_.dos.size};
    std::int64_t target = whence == 0 ? std::int64_t{static_cast<std::uint32_t>(offset)} : base + offset;
    if (target < 0 || target > 0xFFFFFFFFLL) return DosError::InvalidFunction;
    position_ = static_cast<std::uint32_t>(target);
    return position_;
}

DosError FatFile::WriteEntry(Stamp stamp, bool archive) {
    std::vector<std::uint8_t> sector(g_.bytesPerSector);
    if (auto failed = device_.Read({entry_.place.sector}, sector)) return DosErrorFromDisk(*failed, Transfer::Read);
    auto at = sector.begin() + entry_.place.offset;
    // Someone (the sector editor) may have changed the directory since the open: only the
    // entry that was opened is stamped.
    if (!std::equal(entry_.rawName.begin(), entry_.rawName.end(), at)) return DosError::GeneralFailure;
    std::span<std::uint8_t> entry(sector.data() + entry_.place.offset, 32);
    PutLe(entry, slot::kTime, stamp.time, 2);
    PutLe(entry, slot::kDate, stamp.date, 2);
    if (archive) at[slot::kAttributes] |= attribute::kArchive;
    if (auto failed = device_.Write({entry_.place.sector}, sector)) return DosErrorFromDisk(*failed, Transfer::Write);
    stamp_ = stamp;
    return DosError::None;
}

DosError FatFile::SetStamp(Stamp stamp) {
    if (device_.ReadOnly()) return DosError::WriteProtected;
    DosError error = WriteEntry(stamp, false);
    if (error == DosError::None) stampSet_ = true;  // the close keeps the stamp the program set
    return error;
}

DosError FatFile::Close() {
    if (!written_ || stampSet_) return DosError::None;
    written_ = false;
    DosStamp now = now_();
    return WriteEntry({now.date, now.time}, true);
}

}  // namespace ravelton::platform
