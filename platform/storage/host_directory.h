#pragma once
#include <sys/types.h>
#include <memory>
#include <string>

#include "platform/host/unique_fd.h"
#include "platform/result/expected.h"
#include "platform/storage/beneath.h"
#include "platform/storage/file_system.h"

namespace ravelton::platform {

class TargetLock;
class WriteJournal;

// A drive backed by a host directory. Host names are shown as DOS 8.3 names (aliases where
// needed), and every host file is opened relative to the root's descriptor so that nothing
// outside the directory, by ".." or by a symlink, can be reached.
class HostDirectoryDrive final : public FileSystem {
public:
    // The reason in words when the directory cannot be opened. With a journal every write to one
    // of its files goes there first; with a lock, every read and write of one of its files holds
    // that file under the lock.
    static Expected<std::unique_ptr<HostDirectoryDrive>, std::string> Attach(const std::string& path,
                                                                             Confinement confinement = Confinement::Kernel,
                                                                             std::shared_ptr<WriteJournal> journal = nullptr,
                                                                             std::shared_ptr<TargetLock> lock = nullptr);

    Expected<std::unique_ptr<DirectoryListing>, DosError> List(const DosPath& directory) override;
    Expected<std::unique_ptr<OpenFile>, DosError> Open(const DosPath& file, OpenMode mode) override;
    Expected<std::unique_ptr<OpenFile>, DosError> Create(const DosPath& file, std::uint8_t attributes) override;
    Expected<void, DosError> Remove(const DosPath& file) override;
    Expected<void, DosError> SetAttributes(const DosPath& path, std::uint8_t attributes) override;
    std::optional<DirEntry> VolumeLabel() override { return std::nullopt; }
    std::optional<std::string> HostPathOf(const DosPath& directory) override;
    std::optional<DosPath> DosPathOf(const std::string& hostDirectory) override;

private:
    HostDirectoryDrive(std::string path, UniqueFd rootFd, Confinement confinement, std::shared_ptr<WriteJournal> journal,
                       std::shared_ptr<TargetLock> lock, std::string realRoot)
        : path_(std::move(path)),
          rootFd_(std::move(rootFd)),
          confinement_(confinement),
          journal_(std::move(journal)),
          lock_(std::move(lock)),
          realRoot_(std::move(realRoot)) {}
    Expected<std::unique_ptr<OpenFile>, DosError> OpenHost(const std::string& relative, int flags, mode_t mode, bool canRead,
                                                           bool canWrite);
    // The host path, relative to the root, of a DOS path.
    Expected<std::string, DosError> Resolve(const DosPath& path);
    std::string path_;
    UniqueFd rootFd_;
    Confinement confinement_;
    std::shared_ptr<WriteJournal> journal_;
    std::shared_ptr<TargetLock> lock_;
    std::string realRoot_;  // the root with its symlinks resolved, as the journal names files
};

}  // namespace ravelton::platform
