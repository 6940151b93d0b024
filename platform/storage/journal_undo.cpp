#include "platform/storage/journal_undo.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <variant>

#include "platform/host/unique_fd.h"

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

std::variant<OpenTarget, std::string> Reopen(const WriteTarget& target) {
    struct stat st {};
    bool device = ::stat(target.path.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
    // A device is taken for the undo alone, as the machine takes one it writes.
    OpenTarget open{UniqueFd(::open(target.path.c_str(), O_RDWR | O_CLOEXEC | (device ? O_EXCL : 0))), 0};
    if (!open.fd) return "cannot open " + target.path + ": " + std::strerror(errno);
    if (::fstat(open.fd.Get(), &st) != 0) return "cannot look at " + target.path + ": " + std::strerror(errno);
    if (static_cast<std::uint64_t>(st.st_dev) != target.device || static_cast<std::uint64_t>(st.st_ino) != target.inode)
        return target.path + " is not the file that was written (another file has taken its name)";
    open.size = static_cast<std::uint64_t>(st.st_size);
    if (S_ISBLK(st.st_mode) && ::ioctl(open.fd.Get(), BLKGETSIZE64, &open.size) != 0)
        return "cannot read the size of " + target.path + ": " + std::strerror(errno);
    return open;
}

// Up to `count` bytes from `offset`, fewer where the file ends; nullopt with errno on a failed read.
std::optional<std::vector<std::uint8_t>> ReadAt(int fd, std::uint64_t offset, std::size_t count, std::uint64_t size) {
    std::vector<std::uint8_t> bytes(offset >= size ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset)));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

int WriteAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : EIO;
        done += static_cast<std::size_t>(put);
    }
    while (::fdatasync(fd) != 0)
        if (errno != EINTR) return errno;
    return 0;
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
    if (differing > 1) text += " (" + std::to_string(differing) + " of its " + std::to_string(write.after.size()) + " bytes differ)";
    return text;
}

// Records the undo, then writes `bytes` back (cutting the file where the write had made it
// longer); the undo is taken out of the journal again when its bytes cannot be written.
std::optional<std::string> Revert(WriteJournal& journal, OpenTarget& open, const JournalRecord& write,
                                  const std::vector<std::uint8_t>& current, bool writeBack) {
    JournalRecord undo;
    undo.kind = JournalRecord::Kind::Undo;
    undo.undoes = write.sequence;
    undo.target = write.target;
    undo.offset = write.offset;
    undo.before = writeBack ? write.after : current;
    undo.after = writeBack ? write.before : current;
    if (auto failed = journal.Append(undo)) return failed;
    if (!writeBack) return std::nullopt;
    int error = WriteAt(open.fd.Get(), write.before, write.offset);
    if (!error && write.before.size() < write.after.size() &&
        ::ftruncate(open.fd.Get(), static_cast<off_t>(write.offset + write.before.size())) != 0)
        error = errno;
    if (!error) {
        // Said done, so that no later --undo takes this one for an undo cut short and writes it again.
        journal.RecordOutcome(write.target, undo.sequence, 0);
        return std::nullopt;
    }
    std::string why = "cannot write " + write.target.path + ": " + std::strerror(error);
    if (auto dropped = journal.DropLast(undo.sequence)) why += "; " + *dropped;
    return why;
}

// One write taken back: true when its bytes were not there to begin with.
std::variant<bool, std::string> UndoOne(WriteJournal& journal, const JournalRecord& write) {
    auto reopened = Reopen(write.target);
    if (auto* why = std::get_if<std::string>(&reopened)) return *why;
    OpenTarget& open = std::get<OpenTarget>(reopened);
    auto current = ReadAt(open.fd.Get(), write.offset, std::max(write.after.size(), write.before.size()), open.size);
    if (!current) return "cannot read " + write.target.path + ": " + std::strerror(errno);
    bool grew = write.before.size() < write.after.size();
    if (Holds(*current, open.size, write.offset, write.after, false)) {
        if (grew && open.size != write.offset + write.after.size())
            return write.target.path + " has grown past the end of the write since";
        if (auto failed = Revert(journal, open, write, *current, true)) return *failed;
        return false;
    }
    if (Holds(*current, open.size, write.offset, write.before, grew)) {
        std::vector<std::uint8_t> there(current->begin(), current->begin() + static_cast<std::ptrdiff_t>(write.before.size()));
        if (auto failed = Revert(journal, open, write, there, false)) return *failed;
        return true;
    }
    return Difference(*current, write);
}

// An undo recorded last whose bytes were never written (the run was killed in between): its
// target still holds what it was to take back. Those bytes are written now.
std::optional<std::string> FinishCutShortUndo(WriteJournal& journal, const JournalRecord& undo) {
    if (undo.before == undo.after) return std::nullopt;
    auto reopened = Reopen(undo.target);
    if (std::holds_alternative<std::string>(reopened)) return std::nullopt;  // looked at again when it comes up
    OpenTarget& open = std::get<OpenTarget>(reopened);
    auto current = ReadAt(open.fd.Get(), undo.offset, undo.before.size(), open.size);
    if (!current || !Holds(*current, open.size, undo.offset, undo.before, undo.after.size() < undo.before.size()))
        return std::nullopt;
    int error = WriteAt(open.fd.Get(), undo.after, undo.offset);
    if (!error && undo.after.size() < undo.before.size() &&
        ::ftruncate(open.fd.Get(), static_cast<off_t>(undo.offset + undo.after.size())) != 0)
        error = errno;
    if (error) return "cannot write " + undo.target.path + ": " + std::strerror(error);
    journal.RecordOutcome(undo.target, undo.sequence, 0);
    return std::string();
}

}  // namespace

UndoOutcome UndoWrites(WriteJournal& journal, std::uint32_t count) {
    UndoOutcome outcome;
    auto held = journal.Lock();
    if (auto* why = std::get_if<std::string>(&held)) {
        outcome.why = *why;
        return outcome;
    }
    auto read = journal.Read();
    if (auto* why = std::get_if<std::string>(&read)) {
        outcome.why = *why;
        return outcome;
    }
    const JournalContents& contents = std::get<JournalContents>(read);
    if (contents.damaged) {
        outcome.why = journal.Damaged();
        return outcome;
    }
    const std::vector<JournalRecord>& records = contents.records;
    if (!records.empty() && records.back().kind == JournalRecord::Kind::Undo) {
        auto finished = FinishCutShortUndo(journal, records.back());
        if (finished && !finished->empty()) {
            outcome.why = *finished;
            return outcome;
        }
        if (finished) {
            auto write = std::find_if(records.begin(), records.end(),
                                      [&](const JournalRecord& r) { return r.sequence == records.back().undoes; });
            JournalRecord taken = records.back();
            if (write != records.end()) taken = *write;
            outcome.finished = taken;
        }
    }
    std::set<std::uint64_t> undone;
    for (const JournalRecord& r : records)
        if (r.kind == JournalRecord::Kind::Undo) undone.insert(r.undoes);
    std::vector<const JournalRecord*> open;
    for (auto r = records.rbegin(); r != records.rend(); ++r)
        if (r->kind == JournalRecord::Kind::Write && !undone.count(r->sequence)) open.push_back(&*r);
    if (open.size() < count) {
        outcome.why = open.empty() ? "the journal " + journal.Path() + " holds no write that is not undone"
                                   : "the journal " + journal.Path() + " holds only " + std::to_string(open.size()) +
                                         " write" + (open.size() == 1 ? "" : "s") + " not yet undone";
        return outcome;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        auto done = UndoOne(journal, *open[i]);
        if (auto* why = std::get_if<std::string>(&done)) {
            outcome.stoppedAt = *open[i];
            outcome.why = *why;
            return outcome;
        }
        outcome.undone.push_back({*open[i], std::get<bool>(done)});
    }
    return outcome;
}

}  // namespace ravelton::platform
