#include "platform/storage/image_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/storage/target_identity.h"
#include "platform/storage/target_lock.h"
#include "platform/storage/write_journal.h"

namespace ravelton::platform {
namespace {

std::string OpenFailure(const std::string& path, HostError error, bool readOnly, bool device) {
    if (error.code == EACCES || error.code == EPERM) {
        if (!readOnly) return "permission denied opening '" + path + "' for writing; add ,ro to attach it read-only";
        return "permission denied reading '" + path + "'" +
               (device ? std::string(" (a device node needs read permission, often through the group 'disk')") : "");
    }
    if (error.code == EROFS) return "'" + path + "' is on a read-only file system; add ,ro to attach it read-only";
    if (error.code == ENOMEDIUM) return "'" + path + "' has no medium in it";
    return "cannot open '" + path + "': " + std::strerror(error.code);
}

}  // namespace

Expected<std::unique_ptr<ImageFile>, std::string> ImageFile::Open(const std::string& path, bool readOnly) {
    struct stat info {};
    bool device = ::stat(path.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
    // A device written to is taken for this run alone: Linux refuses that while it is mounted,
    // and raw writes under a mounted file system would corrupt it.
    int flags = (readOnly ? O_RDONLY : O_RDWR | (device ? O_EXCL : 0)) | O_CLOEXEC;
    UniqueFd fd(::open(path.c_str(), flags));
    if (!fd && errno == EBUSY && device)
        return Fail("'" + path + "' is in use (mounted?); unmount it first, or add ,ro to read it only");
    if (!fd) return Fail(OpenFailure(path, LastHostError(), readOnly, device));
    if (::fstat(fd.Get(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)))
        return Fail("'" + path + "' is not an image file or a block device");
    std::uint64_t bytes = static_cast<std::uint64_t>(info.st_size);
    if (S_ISBLK(info.st_mode) && ::ioctl(fd.Get(), BLKGETSIZE64, &bytes) != 0)
        return Fail("cannot read the size of '" + path + "': " + std::strerror(errno));
    if (bytes < kSectorSize) return Fail("'" + path + "' holds no whole sector (" + std::to_string(bytes) + " bytes)");
    // The journal names the file as an undo run from anywhere finds it again.
    char real[PATH_MAX];
    WriteTarget target{::realpath(path.c_str(), real) ? std::string(real) : path, static_cast<std::uint64_t>(info.st_dev),
                       static_cast<std::uint64_t>(info.st_ino), 0};
    return std::unique_ptr<ImageFile>(new ImageFile(std::move(fd), bytes / kSectorSize, readOnly, std::move(target)));
}

void ImageFile::Journal(std::shared_ptr<WriteJournal> journal, std::uint64_t partitionStart) {
    journal_ = std::move(journal);
    target_.partitionStart = partitionStart;
    isJournal_ = IsFileAt(fd_.Get(), journal_->Path());
}

void ImageFile::Lock() {
    // A file system that keeps no locks still takes the reads and writes, unguarded.
    if (lock_ && !isJournal_) static_cast<void>(lock_->Take(fd_.Get()));
}

Expected<void, DiskError> ImageFile::Read(SectorNumber first, std::span<std::uint8_t> into) {
    TRY(CheckRun(first, into.size()));
    Lock();
    return Get(first.value * kSectorSize, into);
}

Expected<void, DiskError> ImageFile::Get(std::uint64_t offset, std::span<std::uint8_t> into) {
    auto got = ReadAt(fd_.Get(), into, offset);
    if (!got) return Fail(DiskErrorFromHost(got.error(), Transfer::Read));
    // The file was made shorter from outside since it was opened.
    if (*got < into.size()) return Fail(disk_error::kSectorNotFound);
    return {};
}

Expected<void, DiskError> ImageFile::Write(SectorNumber first, std::span<const std::uint8_t> bytes) {
    if (readOnly_) return Fail(disk_error::kWriteProtected);
    TRY(CheckRun(first, bytes.size()));
    std::uint64_t offset = first.value * kSectorSize;
    Lock();
    if (journal_) {
        std::vector<std::uint8_t> before(bytes.size());
        if (!Get(offset, before)) {
            journal_->Report("the write of " + std::to_string(bytes.size()) + " bytes at byte " + std::to_string(offset) +
                             " of " + target_.path + " was not made: the bytes it replaces cannot be read for the journal");
            return Fail(disk_error::kWriteFault);
        }
        std::uint64_t sequence = 0;
        auto target = journal_->RecordWriteTo(target_, fd_.Get(), offset, before, bytes,
                                              "at byte " + std::to_string(offset) + " of " + target_.path, sequence);
        if (!target) return Fail(disk_error::kWriteFault);
        // Only once the bytes are durable (or have failed) does the journal say how it went.
        auto put = Put(offset, bytes);
        journal_->RecordOutcome(*target, sequence, put);
        if (!put) return Fail(DiskErrorFromHost(put.error(), Transfer::Write));
        return {};
    }
    if (auto put = Put(offset, bytes); !put) return Fail(DiskErrorFromHost(put.error(), Transfer::Write));
    return {};
}

Expected<void, HostError> ImageFile::Put(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::pwrite(fd_.Get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return Fail(put < 0 ? LastHostError() : HostError{EIO});
        done += static_cast<std::size_t>(put);
    }
    return sync_(fd_.Get());
}

}  // namespace ravelton::platform
