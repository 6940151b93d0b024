#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/storage/cluster_holders.h"
#include "platform/storage/dos_time.h"
#include "platform/storage/fat_directory.h"
#include "platform/storage/fat_table.h"
#include "platform/storage/open_file.h"

namespace ravelton::platform {

// A file of a FAT volume behind a DOS handle. Its length never changes: a write stays inside
// the file's size and its clusters, and changes them in place. The open keeps the chain as
// extents, so each run of consecutive clusters is one transfer; every call still checks the
// FAT's links into the clusters it touches (the sector editor may change them), and no byte
// of the file is kept: each is read from and written to the device at once.
class FatFile final : public OpenFile {
public:
    using Now = std::function<DosStamp()>;
    // Checks the chain first: it must end (no loop, no link out of range) and hold the size.
    static Expected<std::unique_ptr<OpenFile>, DosError> Open(BlockDevice& device, const FatGeometry& g, const StoredEntry& entry,
                                                              bool canRead, bool canWrite, Now now);

    Expected<std::uint16_t, DosError> Read(std::span<std::uint8_t> into) override;
    // Fails with access denied, writing nothing, when the bytes would pass the end of the file,
    // and with a sharing violation when another file or a directory holds them too.
    Expected<std::uint16_t, DosError> Write(std::span<const std::uint8_t> bytes) override;
    std::string SharedWith() const override { return sharedWith_; }
    Expected<std::string, DosError> OtherHolderAhead(std::uint32_t length) override;
    Expected<std::uint32_t, DosError> Seek(std::int32_t offset, int whence) override;
    // After a write, stamps the directory entry with the time and the archive bit, as DOS does.
    Expected<void, DosError> Close() override;
    bool IsDevice() const override { return false; }
    Expected<Stamp, DosError> GetStamp() override { return stamp_; }
    Expected<void, DosError> SetStamp(Stamp stamp) override;

private:
    // File clusters `index` .. `index` + `count` - 1, held by consecutive volume clusters from `cluster`.
    struct Extent {
        std::uint32_t index, cluster, count;
    };
    // The bytes of a transfer that lie in one extent: the volume sectors that hold them.
    struct Piece {
        std::uint64_t firstSector;
        std::uint32_t sectors;
        std::uint32_t skip;    // bytes of the first sector before the piece
        std::uint32_t length;  // bytes of the piece
    };

    FatFile(BlockDevice& device, const FatGeometry& g, const StoredEntry& entry, bool canRead, bool canWrite, Now now,
            std::vector<Extent> extents);
    // Chain runs as extents of the file, the first `needed` clusters only.
    static std::vector<Extent> ExtentsOf(const std::vector<ClusterRun>& runs);
    // The pieces of bytes `position` .. `position` + `length` - 1, after the links into their
    // clusters were checked against the FAT as it is now.
    Expected<std::vector<Piece>, DosError> PiecesOf(std::uint32_t position, std::uint32_t length);
    // Checks the FAT's links into file clusters up to `last`, from `first` on when the last
    // call ended before it, else from the start; a changed link walks the chain again.
    Expected<void, DosError> Follow(FatTable& fat, std::uint32_t first, std::uint32_t last);
    // Walks the chain again into the extents, keeping what lies before a break; clusters met
    // twice leave no extents at all (the bytes would not be the file's).
    Expected<void, DosError> Rechain(FatTable& fat);
    std::uint32_t ClustersKept() const { return extents_.empty() ? 0 : extents_.back().index + extents_.back().count; }
    Expected<void, DosError> WriteEntry(Stamp stamp, bool archive);
    // SharingViolation, naming the other holder, when bytes `position` .. + `length` - 1 lie in
    // clusters that another chain of the volume reaches too.
    Expected<void, DosError> RefuseShared(std::uint32_t position, std::uint32_t length);
    // The first other holder of any cluster of bytes `position` .. + `length` - 1.
    Expected<std::optional<ClusterHolder>, DosError> HolderOf(std::uint32_t position, std::uint32_t length);

    BlockDevice& device_;
    FatGeometry g_;
    StoredEntry entry_;
    bool canRead_, canWrite_;
    Now now_;
    std::uint32_t clusterBytes_;
    std::uint32_t needed_;  // clusters the size takes
    std::uint32_t position_ = 0;
    std::vector<Extent> extents_;        // the chain as the open (or the last change seen) found it
    std::uint32_t checked_ = 0;          // the file cluster the last call's check ended at
    std::vector<std::uint8_t> partial_;  // a piece that starts or ends inside a sector
    Stamp stamp_;
    bool written_ = false, stampSet_ = false;
    std::string sharedWith_;
};

}  // namespace ravelton::platform
