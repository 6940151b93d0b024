#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/host/unique_fd.h"
#include "platform/storage/journal_record.h"
#include "platform/storage/open_file.h"

namespace ravelton::platform {

class TargetLock;
class WriteJournal;

// An open host file behind a DOS handle. With a journal, each write of bytes is recorded there
// first, with the bytes it replaces, and fails as a write fault when its record cannot be made;
// a write of no bytes, which cuts the file, is not recorded.
class HostFile final : public OpenFile {
public:
    HostFile(UniqueFd fd, bool canRead, bool canWrite) : fd_(std::move(fd)), canRead_(canRead), canWrite_(canWrite) {}
    // hostPath: the file's absolute path, as the journal names it.
    void Journal(std::shared_ptr<WriteJournal> journal, const std::string& hostPath);
    // From now on every read and write holds the file under the machine's target lock.
    void LockWith(std::shared_ptr<TargetLock> lock) { lock_ = std::move(lock); }
    Expected<std::uint16_t, DosError> Read(std::span<std::uint8_t> into) override;
    Expected<std::uint16_t, DosError> Write(std::span<const std::uint8_t> bytes) override;
    Expected<std::uint32_t, DosError> Seek(std::int32_t offset, int whence) override;
    Expected<void, DosError> Close() override;
    bool IsDevice() const override { return false; }
    Expected<Stamp, DosError> GetStamp() override;
    Expected<void, DosError> SetStamp(Stamp stamp) override;

private:
    struct Recorded {
        WriteTarget target;
        std::uint64_t sequence;
    };
    // The record of a write about to be made, or nullopt (said why) when it cannot be made.
    std::optional<Recorded> Record(std::span<const std::uint8_t> bytes);
    void Lock();
    UniqueFd fd_;
    bool canRead_, canWrite_;
    std::shared_ptr<WriteJournal> journal_;
    std::shared_ptr<TargetLock> lock_;
    bool isJournal_ = false;  // the journal file itself, as a drive's file: not locked as a target
    WriteTarget target_;
};

}  // namespace ravelton::platform
