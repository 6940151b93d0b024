#pragma once
#include <functional>
#include <memory>

#include "platform/storage/open_file.h"
#include "platform/storage/dos_time.h"
#include "platform/storage/fat_directory.h"

namespace ravelton::platform {

class FatTable;

// A file of a FAT volume behind a DOS handle. Its length never changes: a write stays inside
// the file's size and its clusters, and changes them in place. Between calls nothing is cached
// but the place in the chain; every byte is read from and written to the device at once.
class FatFile final : public OpenFile {
public:
    using Now = std::function<DosStamp()>;
    // Checks the chain first: it must end (no loop, no link out of range) and hold the size.
    static std::variant<std::unique_ptr<OpenFile>, DosError> Open(BlockDevice& device, const FatGeometry& g,
                                                                   const StoredEntry& entry, bool canRead, bool canWrite,
                                                                   Now now);

    std::variant<std::uint16_t, DosError> Read(std::span<std::uint8_t> into) override;
    // Fails with access denied, writing nothing, when the bytes would pass the end of the file.
    std::variant<std::uint16_t, DosError> Write(std::span<const std::uint8_t> bytes) override;
    std::variant<std::uint32_t, DosError> Seek(std::int32_t offset, int whence) override;
    // After a write, stamps the directory entry with the time and the archive bit, as DOS does.
    DosError Close() override;
    bool IsDevice() const override { return false; }
    std::variant<Stamp, DosError> GetStamp() override { return stamp_; }
    DosError SetStamp(Stamp stamp) override;

private:
    FatFile(BlockDevice& device, const FatGeometry& g, const StoredEntry& entry, bool canRead, bool canWrite, Now now);
    // A run of the file's bytes inside one cluster: the volume sectors that hold it.
    struct Run {
        std::uint64_t firstSector;
        std::uint32_t sectors;
        std::uint32_t skip;    // bytes of the first sector before the run
        std::uint32_t length;  // bytes of the run
    };
    // The run from `position` up to `length` bytes, ending at the cluster's end.
    // `fat` is the call's own, so the FAT sectors it read are not kept past the call.
    std::variant<Run, DosError> RunAt(FatTable& fat, std::uint32_t position, std::uint32_t length);
    std::variant<std::uint32_t, DosError> ClusterAt(FatTable& fat, std::uint32_t index);
    DosError WriteEntry(Stamp stamp, bool archive);

    BlockDevice& device_;
    FatGeometry g_;
    StoredEntry entry_;
    bool canRead_, canWrite_;
    Now now_;
    std::uint32_t clusterBytes_;
    std::uint32_t position_ = 0;
    std::uint32_t cursorIndex_ = 0, cursorCluster_ = 0;  // a known place in the chain
    Stamp stamp_;
    bool written_ = false, stampSet_ = false;
};

}  // namespace ravelton::platform
