#include "platform/storage/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/storage/data_sync.h"
#include "platform/storage/dos_time.h"
#include "platform/storage/host_errors.h"
#include "platform/storage/target_identity.h"
#include "platform/storage/target_lock.h"
#include "platform/storage/write_journal.h"

namespace ravelton::platform {

void HostFile::Journal(std::shared_ptr<WriteJournal> journal, const std::string& hostPath) {
    struct stat st {};
    ::fstat(fd_.Get(), &st);
    journal_ = std::move(journal);
    target_ = {hostPath, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), 0};
    isJournal_ = IsFileAt(fd_.Get(), journal_->Path());
}

// The bytes the write replaces are those from the position on, as far as the file reaches.
std::optional<HostFile::Recorded> HostFile::Record(std::span<const std::uint8_t> bytes) {
    off_t here = ::lseek(fd_.Get(), 0, SEEK_CUR);
    std::vector<std::uint8_t> before(bytes.size());
    auto read = here < 0 ? Expected<std::size_t, HostError>(Fail(LastHostError()))
                         : ReadAt(fd_.Get(), before, static_cast<std::uint64_t>(here));
    if (!read) {
        journal_->Report("the write of " + std::to_string(bytes.size()) + " bytes to " + target_.path +
                         " was not made: the bytes it replaces cannot be read for the journal");
        return std::nullopt;
    }
    before.resize(*read);
    std::uint64_t sequence = 0;
    auto target = journal_->RecordWriteTo(target_, fd_.Get(), static_cast<std::uint64_t>(here), before, bytes,
                                          "to " + target_.path, sequence);
    if (!target) return std::nullopt;
    return Recorded{std::move(*target), sequence};
}

void HostFile::Lock() {
    // A file system that keeps no locks still takes the reads and writes, unguarded.
    if (lock_ && !isJournal_) static_cast<void>(lock_->Take(fd_.Get()));
}

Expected<std::uint16_t, DosError> HostFile::Read(std::span<std::uint8_t> into) {
    if (!canRead_) return Fail(DosError::AccessDenied);
    Lock();
    std::size_t done = 0;
    while (done < into.size()) {
        ssize_t n = ::read(fd_.Get(), into.data() + done, into.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && done > 0) return static_cast<std::uint16_t>(done);
        if (n < 0) return Fail(DosErrorFromHost(LastHostError(), DosError::ReadFault));
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::uint16_t>(done);
}

Expected<std::uint16_t, DosError> HostFile::Write(std::span<const std::uint8_t> bytes) {
    if (!canWrite_) return Fail(DosError::AccessDenied);
    Lock();
    if (bytes.empty()) {
        // A write of no bytes sets the file's length to the position, as on DOS.
        off_t here = ::lseek(fd_.Get(), 0, SEEK_CUR);
        if (here < 0 || ::ftruncate(fd_.Get(), here) != 0) return Fail(DosErrorFromHost(LastHostError(), DosError::WriteFault));
        return std::uint16_t{0};
    }
    std::optional<Recorded> recorded;
    if (journal_ && !(recorded = Record(bytes))) return Fail(DosError::WriteFault);
    std::size_t done = 0;
    Expected<void, HostError> put;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_.Get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            put = Fail(n < 0 ? LastHostError() : HostError{ENOSPC});
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (recorded) {
        // A journaled write is said done only once its bytes are durable; one cut short says why.
        if (put) put = DataSync(fd_.Get());
        journal_->RecordOutcome(recorded->target, recorded->sequence, put);
    }
    // A full disk or a file-size limit: DOS reports fewer bytes written.
    if (!put && put.error().code != ENOSPC && put.error().code != EFBIG)
        return Fail(DosErrorFromHost(put.error(), DosError::WriteFault));
    return static_cast<std::uint16_t>(done);
}

Expected<std::uint32_t, DosError> HostFile::Seek(std::int32_t offset, int whence) {
    off_t target = 0;
    if (whence == 0) {
        target = static_cast<off_t>(static_cast<std::uint32_t>(offset));
    } else {
        off_t base = whence == 1 ? ::lseek(fd_.Get(), 0, SEEK_CUR) : ::lseek(fd_.Get(), 0, SEEK_END);
        if (base < 0) return Fail(DosErrorFromHost(LastHostError()));
        target = base + offset;
    }
    if (target < 0 || target > 0xFFFFFFFFLL) return Fail(DosError::InvalidFunction);
    if (::lseek(fd_.Get(), target, SEEK_SET) < 0) return Fail(DosErrorFromHost(LastHostError()));
    return static_cast<std::uint32_t>(target);
}

Expected<void, DosError> HostFile::Close() {
    if (auto closed = fd_.Close(); !closed) return Fail(DosErrorFromHost(closed.error(), DosError::WriteFault));
    return {};
}

Expected<OpenFile::Stamp, DosError> HostFile::GetStamp() {
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) return Fail(DosErrorFromHost(LastHostError()));
    DosStamp s = ToDosStamp(st.st_mtime);
    return Stamp{s.date, s.time};
}

Expected<void, DosError> HostFile::SetStamp(Stamp stamp) {
    timespec times[2] = {{0, UTIME_OMIT}, {FromDosStamp({stamp.date, stamp.time}), 0}};
    if (::futimens(fd_.Get(), times) != 0) return Fail(DosErrorFromHost(LastHostError()));
    return {};
}

}  // namespace ravelton::platform
