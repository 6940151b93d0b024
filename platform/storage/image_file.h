#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/host/unique_fd.h"
#include "platform/storage/block_device.h"
#include "platform/storage/data_sync.h"
#include "platform/storage/journal_record.h"

namespace ravelton::platform {

class TargetLock;
class WriteJournal;

// A raw image file or a block device node, in 512-byte sectors, read and written with
// pread/pwrite at 64-bit offsets. Its size is taken once, when it is opened.
class ImageFile final : public BlockDevice {
public:
    static constexpr std::uint32_t kSectorSize = 512;
    // The reason in words when the path cannot be opened as asked.
    static Expected<std::unique_ptr<ImageFile>, std::string> Open(const std::string& path, bool readOnly);
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    std::uint32_t SectorSize() const override { return kSectorSize; }
    std::uint64_t SectorCount() const override { return sectors_; }
    bool ReadOnly() const override { return readOnly_; }
    Expected<void, DiskError> Read(SectorNumber first, std::span<std::uint8_t> into) override;
    // With a journal, each write is recorded there first, with the bytes it replaces, and fails as
    // a write fault when its record cannot be made.
    Expected<void, DiskError> Write(SectorNumber first, std::span<const std::uint8_t> bytes) override;

    // From now on every write goes into the journal, as a write to this file of the drive
    // whose partition starts at byte partitionStart.
    void Journal(std::shared_ptr<WriteJournal> journal, std::uint64_t partitionStart);
    // From now on every read and write holds the file under the machine's target lock.
    void LockWith(std::shared_ptr<TargetLock> lock) { lock_ = std::move(lock); }
    // Tests only: how a write's bytes are made durable, so that a data sync that fails can be seen.
    void SyncWith(std::function<Expected<void, HostError>(int fd)> sync) { sync_ = std::move(sync); }

private:
    ImageFile(UniqueFd fd, std::uint64_t sectors, bool readOnly, WriteTarget target)
        : fd_(std::move(fd)), sectors_(sectors), readOnly_(readOnly), target_(std::move(target)) {}
    // The bytes written and durable, or how the step that failed failed.
    Expected<void, HostError> Put(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Reads a run already checked, with the lock taken.
    Expected<void, DiskError> Get(std::uint64_t offset, std::span<std::uint8_t> into);
    void Lock();
    UniqueFd fd_;
    std::uint64_t sectors_;
    bool readOnly_;
    WriteTarget target_;
    std::shared_ptr<WriteJournal> journal_;
    std::shared_ptr<TargetLock> lock_;
    bool isJournal_ = false;  // the journal file itself, attached as an image: not locked as a target
    std::function<Expected<void, HostError>(int fd)> sync_ = DataSync;
};

}  // namespace ravelton::platform
