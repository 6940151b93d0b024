#pragma once
#include "platform/storage/fat_file.h"
#include "platform/storage/file_system.h"

namespace ravelton::platform {

// The DOS file services over a FAT12/16/32 volume whose boot sector passed the checks. Entries
// and chains are read from the device on every call, so the sector editor's changes are seen
// at once; files are changed only in place.
//
// Damage (a looping or broken chain, a chain shorter than the size or running into a
// directory's clusters, a subdirectory starting at cluster 0, at the root or at one of its own
// ancestors, a tree deeper than kMaxDepth) gives general failure (1Fh); failed sector reads and
// writes give read fault, write fault, not ready or write protected. Creating and deleting files needs allocation and is refused
// with access denied. A write into clusters another file also holds is refused by FatFile.
class FatVolume final : public FileSystem {
public:
    // DOS paths are at most 64 characters, so no real tree is deeper than this.
    static constexpr std::size_t kMaxDepth = 32;

    FatVolume(BlockDevice& device, const FatGeometry& geometry, FatFile::Now now)
        : device_(device), g_(geometry), now_(std::move(now)) {}

    Expected<std::unique_ptr<DirectoryListing>, DosError> List(const DosPath& directory) override;
    Expected<std::unique_ptr<OpenFile>, DosError> Open(const DosPath& file, OpenMode mode) override;
    Expected<std::unique_ptr<OpenFile>, DosError> Create(const DosPath&, std::uint8_t) override {
        return Fail(DosError::AccessDenied);
    }
    Expected<void, DosError> Remove(const DosPath&) override { return Fail(DosError::AccessDenied); }
    // Read-only, hidden, system and archive, changed in the entry itself.
    Expected<void, DosError> SetAttributes(const DosPath& path, std::uint8_t attributes) override;
    std::optional<DirEntry> VolumeLabel() override;
    std::optional<std::string> HostPathOf(const DosPath&) override { return std::nullopt; }

private:
    // The first cluster of the directory a path names, 0 for the root.
    Expected<std::uint32_t, DosError> DirectoryCluster(const DosPath& directory);
    // The entry a path names, in its parent directory (not the root itself).
    Expected<StoredEntry, DosError> Lookup(const DosPath& path);
    // The entry of `name` in a directory; a miss is `missing`.
    Expected<StoredEntry, DosError> Child(std::uint32_t directory, const std::string& name, DosError missing);
    // General failure when the file's chain reaches a cluster of the root or a subdirectory.

    BlockDevice& device_;
    FatGeometry g_;
    FatFile::Now now_;
};

}  // namespace ravelton::platform
