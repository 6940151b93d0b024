#include "platform/storage/journal_undo.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/host/unique_fd.h"
#include "platform/storage/data_sync.h"
#include "platform/storage/target_identity.h"
#include "platform/storage/target_lock.h"

namespace ravelton::platform {
namespace {

std::string Hex(std::uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02Xh", byte);
    return text;
}

// The target of a record opened again, checked to be the very file that was written.
struct OpenTarget {
    UniqueFd fd;
    std::uint64_t size = 0;
};

// `written`: the bytes the record's write put at `offset`, with which the target is as the write left it.
Expected<OpenTarget, std::string> Reopen(const WriteJournal& journal, const WriteTarget& target, std::uint64_t offset,
                                         std::span<const std::uint8_t> written) {
    struct stat st {};
    bool device = ::stat(target.path.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
    // A device is taken for the undo alone, as the machine takes one it writes.
    OpenTarget open{UniqueFd(::open(target.path.c_str(), O_RDWR | O_CLOEXEC | (device ? O_EXCL : 0))), 0};
    if (!open.fd) return Fail("cannot open " + target.path + ": " + std::strerror(errno));
    if (::fstat(open.fd.Get(), &st) != 0) return Fail("cannot look at " + target.path + ": " + std::strerror(errno));
    if (static_cast<std::uint64_t>(st.st_dev) != target.device || static_cast<std::uint64_t>(st.st_ino) != target.inode) {
        if (S_ISBLK(st.st_mode) || (target.identity && target.identity->blockDevice))
            return Fail("another disk has taken the device " + target.path);
        return Fail(target.path + " is not the file that was written (another file has taken its name)");
    }
    // The lock every run that writes the target takes (TargetLock), held until the undo of this
    // record is written and said done: no run's check and write come in between. The journal
    // itself as the target is under the journal's own lock, which this one would wait for.
    while (!IsFileAt(open.fd.Get(), journal.Path()) && ::flock(open.fd.Get(), LOCK_EX) != 0)
        if (errno != EINTR) return Fail("cannot lock " + target.path + ": " + std::strerror(errno));
    auto identity = IdentityWith(open.fd.Get(), offset, written);
    if (!identity) return Fail("cannot look at " + target.path + ": " + std::strerror(identity.error().code));
    TRY(SameTarget(target, *identity));
    open.size = static_cast<std::uint64_t>(st.st_size);
    if (S_ISBLK(st.st_mode) && ::ioctl(open.fd.Get(), BLKGETSIZE64, &open.size) != 0)
        return Fail("cannot read the size of " + target.path + ": " + std::strerror(errno));
    return open;
}

// Up to `count` bytes from `offset`, fewer where the file ends.
Expected<std::vector<std::uint8_t>, HostError> ReadBytes(int fd, std::uint64_t offset, std::size_t count, std::uint64_t size) {
    std::vector<std::uint8_t> bytes(offset >= size ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset)));
    bytes.resize(TRY(ReadAt(fd, bytes, offset)));
    return bytes;
}

Expected<void, HostError> WriteAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return Fail(put < 0 ? LastHostError() : HostError{EIO});
        done += static_cast<std::size_t>(put);
    }
    return DataSync(fd);
}

// Writes `bytes` back over the `replaced` bytes at `offset`, and ends the file where they end when
// they are the fewer (the write being taken back had made it longer).
Expected<void, HostError> PutBack(int fd, std::span<const std::uint8_t> bytes, std::size_t replaced, std::uint64_t offset) {
    TRY(WriteAt(fd, bytes, offset));
    if (bytes.size() < replaced && ::ftruncate(fd, static_cast<off_t>(offset + bytes.size())) != 0) return Fail(LastHostError());
    return {};
}

// The file holds exactly `expected` from `offset`, and where it was a write that made the file
// longer (or before it, shorter), it ends where those bytes end.
bool Holds(const std::vector<std::uint8_t>& current, std::uint64_t size, std::uint64_t offset,
           const std::vector<std::uint8_t>& expected, bool endsThere) {
    if (current.size() < expected.size() || !std::equal(expected.begin(), expected.end(), current.begin())) return false;
    return !endsThere || size == offset + expected.size();
}

// What is on the target instead of what the write put there, in words.
std::string Difference(const std::vector<std::uint8_t>& current, const JournalRecord& write) {
    std::size_t differing = 0, first = write.after.size();
    for (std::size_t i = 0; i < write.after.size(); ++i) {
        if (i < current.size() && current[i] == write.after[i]) continue;
        ++differing;
        first = std::min(first, i);
    }
    if (first >= current.size())
        return write.target.path + " ends at byte " + std::to_string(write.offset + current.size()) +
               ", before the end of the write";
    std::string text = "byte " + std::to_string(write.offset + first) + " is " + Hex(current[first]) + " now, the write put " +
                       Hex(write.after[first]) + " there";
    if (differing > 1)
        text += " (" + std::to_string(differing) + " of its " + std::to_string(write.after.size()) + " bytes differ)";
    return text;
}

// Records the undo, then writes `bytes` back (cutting the file where the write had made it
// longer); the undo is taken out of the journal again when its bytes cannot be written.
Expected<void, std::string> Revert(WriteJournal& journal, OpenTarget& open, const JournalRecord& write,
                                   const std::vector<std::uint8_t>& current, bool writeBack) {
    JournalRecord undo;
    undo.kind = JournalRecord::Kind::Undo;
    undo.undoes = write.sequence;
    undo.target = write.target;
    undo.offset = write.offset;
    undo.before = writeBack ? write.after : current;
    undo.after = writeBack ? write.before : current;
    TRY(journal.Append(undo));
    if (!writeBack) return {};
    auto put = PutBack(open.fd.Get(), write.before, write.after.size(), write.offset);
    if (put) {
        // Said done, so that no later --undo takes this one for an undo cut short and writes it again.
        journal.RecordOutcome(write.target, undo.sequence, put);
        return {};
    }
    std::string why = "cannot write " + write.target.path + ": " + std::strerror(put.error().code);
    if (auto dropped = journal.DropLast(undo.sequence); !dropped) why += "; " + dropped.error();
    return Fail(why);
}

// One write taken back: true when its bytes were not there to begin with.
Expected<bool, std::string> UndoOne(WriteJournal& journal, const JournalRecord& write) {
    OpenTarget open = TRY(Reopen(journal, write.target, write.offset, write.after));
    // Target first, then the journal, as every write takes them.
    WriteJournal::Hold held = TRY(journal.Lock());
    // Another run may have taken this write back while this one waited for the target.
    if (TRY(journal.IsUndone(write.sequence)))
        return Fail("#" + std::to_string(write.sequence) + " was undone by another run meanwhile");
    auto current = ReadBytes(open.fd.Get(), write.offset, std::max(write.after.size(), write.before.size()), open.size);
    if (!current) return Fail("cannot read " + write.target.path + ": " + std::strerror(current.error().code));
    bool grew = write.before.size() < write.after.size();
    if (Holds(*current, open.size, write.offset, write.after, false)) {
        if (grew && open.size != write.offset + write.after.size())
            return Fail(write.target.path + " has grown past the end of the write since");
        TRY(Revert(journal, open, write, *current, true));
        return false;
    }
    if (Holds(*current, open.size, write.offset, write.before, grew)) {
        std::vector<std::uint8_t> there(current->begin(), current->begin() + static_cast<std::ptrdiff_t>(write.before.size()));
        TRY(Revert(journal, open, write, there, false));
        return true;
    }
    return Fail(Difference(*current, write));
}

// An undo recorded last whose bytes were never written (the run was killed in between): its
// target still holds what it was to take back. Those bytes are written now: true when they were.
Expected<bool, std::string> FinishCutShortUndo(WriteJournal& journal, const JournalRecord& undo) {
    if (undo.before == undo.after) return false;
    auto reopened = Reopen(journal, undo.target, undo.offset, undo.before);
    if (!reopened) return false;  // looked at again when it comes up
    OpenTarget& open = *reopened;
    auto current = ReadBytes(open.fd.Get(), undo.offset, undo.before.size(), open.size);
    if (!current || !Holds(*current, open.size, undo.offset, undo.before, undo.after.size() < undo.before.size())) return false;
    auto put = PutBack(open.fd.Get(), undo.after, undo.before.size(), undo.offset);
    if (!put) return Fail("cannot write " + undo.target.path + ": " + std::strerror(put.error().code));
    journal.RecordOutcome(undo.target, undo.sequence, put);
    return true;
}

}  // namespace

namespace {

// The write records held at once for an undo, beyond the first.
constexpr std::uint64_t kBatchBytes = std::uint64_t{1} << 20;

// What one read of the journal, newest first, finds for an undo.
struct Picked {
    std::vector<JournalRecord> writes;           // the newest open writes numbered below the bound, newest first
    std::uint64_t open = 0;                      // open writes found, at most as many as asked for
    std::optional<JournalRecord> cutShort;       // the last record, when it is an undo said neither done nor failed
    std::optional<JournalRecord> cutShortWrite;  // the write it takes back
};

// The newest `count` writes numbered below `below` not yet undone, as many of them as kBatchBytes
// holds (one at least); the journal is locked while it is read, and no longer.
Expected<Picked, std::string> Pick(WriteJournal& journal, std::uint64_t count, std::uint64_t below, bool lookForCutShort) {
    using Kind = JournalRecord::Kind;
    Picked picked;
    std::uint64_t bytes = 0;
    bool newest = lookForCutShort, full = false;
    const auto read = TRY(journal.ReadNewestFirst([&](const JournalRecord& r, std::uint64_t, bool undone) {
        if (std::exchange(newest, false) && r.kind == Kind::Undo) picked.cutShort = r;
        if (picked.cutShort && r.kind == Kind::Write && r.sequence == picked.cutShort->undoes) picked.cutShortWrite = r;
        if (r.kind == Kind::Write && r.sequence < below && picked.open < count) {
            if (!undone) {
                ++picked.open;
                std::uint64_t size = r.before.size() + r.after.size();
                full = full || (!picked.writes.empty() && bytes + size > kBatchBytes);
                if (!full) {
                    picked.writes.push_back(r);
                    bytes += size;
                }
            }
        }
        return picked.open < count || (picked.cutShort && !picked.cutShortWrite);
    }));
    if (read.damaged) return Fail(journal.Damaged());
    return picked;
}

std::string NoneOpen(const WriteJournal& journal, std::uint64_t open) {
    return open == 0 ? "the journal " + journal.Path() + " holds no write that is not undone"
                     : "the journal " + journal.Path() + " holds only " + std::to_string(open) + " write" +
                           (open == 1 ? "" : "s") + " not yet undone";
}

}  // namespace

UndoOutcome UndoWrites(WriteJournal& journal, std::uint32_t count, const std::function<void(const UndoneWrite&)>& tell) {
    UndoOutcome outcome;
    // The journal is not held while a write is taken back: UndoOne locks the write's target and
    // then the journal, in the order every write takes them, so that two runs never wait for
    // each other. It looks again under the journal's lock that the write is still not undone.
    auto picking = Pick(journal, count, ~std::uint64_t{0}, true);
    if (!picking) {
        outcome.why = picking.error();
        return outcome;
    }
    Picked picked = std::move(*picking);
    if (picked.cutShort) {
        auto finished = FinishCutShortUndo(journal, *picked.cutShort);
        if (!finished) {
            outcome.why = finished.error();
            return outcome;
        }
        if (*finished) {
            outcome.finished = picked.cutShortWrite ? *picked.cutShortWrite : *picked.cutShort;
            if (tell) tell({*outcome.finished, false, true});
        }
    }
    if (picked.open < count) {
        outcome.why = NoneOpen(journal, picked.open);
        return outcome;
    }
    for (std::uint64_t left = count; left > 0;) {
        for (const JournalRecord& write : picked.writes) {
            auto done = UndoOne(journal, write);
            if (!done) {
                outcome.stoppedAt = write;
                outcome.why = done.error();
                return outcome;
            }
            UndoneWrite undone{write, *done};
            if (tell) tell(undone);
            else outcome.undone.push_back(std::move(undone));
            --left;
        }
        if (left == 0) break;
        // More than one batch holds: the next, older than the last taken back.
        picking = Pick(journal, left, picked.writes.back().sequence, false);
        if (!picking) {
            outcome.why = picking.error();
            return outcome;
        }
        picked = std::move(*picking);
        if (picked.writes.empty()) {
            outcome.why = NoneOpen(journal, 0);
            return outcome;
        }
    }
    return outcome;
}

}  // namespace ravelton::platform
