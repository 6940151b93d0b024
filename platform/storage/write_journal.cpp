#include "platform/storage/write_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/storage/data_sync.h"
#include "platform/storage/journal_owner.h"
#include "platform/storage/target_identity.h"

namespace ravelton::platform {
namespace {

using namespace journal_format;

constexpr std::uint64_t kHeaderBytes = sizeof(kFileHeader);
constexpr std::size_t kReadChunk = std::size_t{1} << 20;

std::string Directory(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the directories above the journal, as far as they are missing (mkdir -p).
Expected<void, HostError> MakeDirectories(const std::string& directory) {
    struct stat st {};
    if (::stat(directory.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return Fail(HostError{ENOTDIR});
        return {};
    }
    if (errno != ENOENT) return Fail(LastHostError());
    std::string parent = Directory(directory);
    if (parent != directory) TRY(MakeDirectories(parent));
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return Fail(LastHostError());
    return {};
}

// A new name in a directory lasts a crash only once the directory itself is synced.
Expected<void, HostError> SyncDirectory(const std::string& directory) {
    UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir || ::fsync(dir.Get()) != 0) return Fail(LastHostError());
    return {};
}

Expected<void, HostError> WriteAll(int fd, std::span<const std::uint8_t> bytes, std::uint64_t at) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return Fail(LastHostError());
        if (put == 0) return Fail(HostError{ENOSPC});
        done += static_cast<std::size_t>(put);
    }
    return {};
}

// Reads the journal front to back in large pieces, whatever the size of its records.
class ChunkReader {
public:
    ChunkReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    // Over bytes read already, which began at `start`: nothing more is read.
    ChunkReader(std::vector<std::uint8_t> bytes, std::uint64_t start)
        : fd_(-1), size_(start + bytes.size()), start_(start), buffer_(std::move(bytes)) {}
    // Bytes [at, at + count), or an empty span when the file ends first; `failed` set on a failed read.
    std::span<const std::uint8_t> Get(std::uint64_t at, std::size_t count) {
        if (at > size_ || count > size_ - at) return {};
        if (at < start_ || at + count > start_ + buffer_.size()) {
            if (fd_ < 0) return {};
            std::uint64_t from = at, upTo = std::min(size_, at + std::max<std::uint64_t>(count, WriteJournal::kWindowBytes));
            buffer_.resize(static_cast<std::size_t>(upTo - from));
            auto got = ReadAt(fd_, buffer_, from);
            if (!got || *got < buffer_.size()) {
                failed = got ? HostError{EIO} : got.error();
                buffer_.clear();
                return {};
            }
            start_ = from;
        }
        return std::span(buffer_).subspan(static_cast<std::size_t>(at - start_), count);
    }
    std::uint64_t Size() const { return size_; }
    std::optional<HostError> failed;

private:
    int fd_;
    std::uint64_t size_;
    std::uint64_t start_ = 0;
    std::vector<std::uint8_t> buffer_;
};

std::uint32_t CrcOf(std::span<const std::uint8_t> framed) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < 4; ++i) crc |= std::uint32_t{framed[framed.size() - 4 + i]} << (8 * i);
    return crc;
}

// A whole record starting at `at`: its length and checksum, and the record when asked for.
struct Whole {
    std::uint64_t length;
    std::uint32_t crc;
};
std::optional<Whole> RecordAt(ChunkReader& reader, std::uint64_t at, JournalRecord* record) {
    auto frame = reader.Get(at, 8);
    auto length = frame.empty() ? std::nullopt : FramedLength(frame);
    if (!length) return std::nullopt;
    auto framed = reader.Get(at, *length);
    auto decoded = framed.empty() ? std::nullopt : DecodeRecord(framed);
    if (!decoded) return std::nullopt;
    if (record) *record = std::move(*decoded);
    return Whole{*length, CrcOf(framed)};
}

// Past bytes that are no record, the next place after `from` where a whole one starts.
std::optional<std::uint64_t> NextRecord(ChunkReader& reader, std::uint64_t from) {
    std::uint8_t magic[4];
    for (std::size_t i = 0; i < 4; ++i) magic[i] = static_cast<std::uint8_t>(kRecordMagic >> (8 * i));
    std::uint64_t at = from + 1;
    while (at + kFrameBytes <= reader.Size()) {
        auto window =
            reader.Get(at, static_cast<std::size_t>(std::min<std::uint64_t>(WriteJournal::kWindowBytes, reader.Size() - at)));
        if (window.empty()) return std::nullopt;
        auto found = std::search(window.begin(), window.end(), std::begin(magic), std::end(magic));
        if (found == window.end()) {
            at += window.size() - 3;  // the magic may begin in the last 3 bytes
            continue;
        }
        std::uint64_t candidate = at + static_cast<std::uint64_t>(found - window.begin());
        if (RecordAt(reader, candidate, nullptr)) return candidate;
        if (reader.failed) return std::nullopt;
        at = candidate + 1;
    }
    return std::nullopt;
}

}  // namespace

std::string WriteJournal::Damaged() const {
    std::string where = state_.damage.empty() ? "after byte " + std::to_string(state_.end) + " (the rest is no record)"
                                              : "at byte " + std::to_string(state_.damage.front().at) + " (record " +
                                                    std::to_string(state_.damage.front().record) + ")";
    return "the journal " + config_.path + " is damaged " + where + "; move it aside, or run with --no-journal";
}

// Damage amid the records stops only writes: an undo or an outcome goes after the last whole
// record, which neither cuts nor covers it.
bool WriteJournal::Damaged(JournalRecord::Kind kind) const {
    return state_.damagedTail || (!state_.damage.empty() && kind == JournalRecord::Kind::Write);
}

std::uint64_t DropOldestKeepsFrom(std::uint64_t limitBytes, std::uint64_t end, std::uint64_t incoming) {
    // Down to three quarters of the limit, so that dropping is seldom needed again soon.
    std::uint64_t budget = limitBytes / 4 * 3;
    std::uint64_t room = budget > kHeaderBytes + incoming ? budget - kHeaderBytes - incoming : 0;
    return end - std::min(room, end - std::min(end, kHeaderBytes));
}

std::string WriteJournal::Failed(const std::string& what, HostError error) const {
    return what + " the journal " + config_.path + ": " + std::strerror(error.code);
}

void WriteJournal::Report(const std::string& line) const {
    if (config_.report) config_.report(line);
    else std::fprintf(stderr, "ravelton: %s\n", line.c_str());
}

Expected<void, std::string> WriteJournal::OpenLocked(bool create) {
    absent_ = false;
    for (;;) {
        bool created = false;
        if (!fd_) {
            // A symlink as the journal is refused, not followed: a dangling one would otherwise
            // fail to open and to be made, round and round.
            fd_.Reset(::open(config_.path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
            // A journal that may only be read can still be listed.
            shared_ = !fd_ && !create && (errno == EACCES || errno == EROFS);
            if (shared_) fd_.Reset(::open(config_.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (!fd_ && errno == ELOOP)
                return Fail("the journal " + config_.path + " is a symbolic link; give the file itself with --journal");
            if (!fd_ && errno == ENOENT && !create) {
                absent_ = true;
                return {};
            }
            if (!fd_ && errno == ENOENT) {
                if (auto done = MakeDirectories(Directory(config_.path)); !done)
                    return Fail(Failed("cannot make the directory of", done.error()));
                TRY(RefuseUnsafeJournalDirectory(config_.path, Directory(config_.path)));
                fd_.Reset(::open(config_.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
                created = fd_.Valid();
                if (!fd_ && errno == EEXIST) continue;  // another run made it first
            }
            if (!fd_) return Fail(Failed("cannot open", LastHostError()));
        }
        while (::flock(fd_.Get(), shared_ ? LOCK_SH : LOCK_EX) != 0)
            if (errno != EINTR) return Fail(Failed("cannot lock", LastHostError()));
        // Dropping old records renames a new file over the journal: a lock taken on the old one
        // while that happened locks nothing any more.
        struct stat held {
        }, named{};
        if (::fstat(fd_.Get(), &held) != 0) return Fail(Failed("cannot look at", LastHostError()));
        if (::lstat(config_.path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            if (!S_ISREG(held.st_mode)) return Fail("the journal " + config_.path + " is not a regular file");
            TRY(RefuseUnsafeJournal(config_.path, held, false));
            TRY(RefuseUnsafeJournalDirectory(config_.path, Directory(config_.path)));
            if (created)
                if (auto done = SyncDirectory(Directory(config_.path)); !done)
                    return Fail(Failed("cannot make lasting the directory of", done.error()));
            return CheckHeader();
        }
        fd_.Reset();
        state_.known = false;
    }
}

Expected<void, std::string> WriteJournal::CheckHeader() {
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) return Fail(Failed("cannot look at", LastHostError()));
    auto size = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t head[kHeaderBytes] = {};
    std::size_t have = static_cast<std::size_t>(std::min(size, kHeaderBytes));
    if (have > 0 && ::pread(fd_.Get(), head, have, 0) != static_cast<ssize_t>(have))
        return Fail(Failed("cannot read", errno ? LastHostError() : HostError{EIO}));
    if (std::memcmp(head, kFileHeader, have) != 0)
        return Fail("the journal " + config_.path + " is not a Ravelton write journal; give another with --journal");
    if (size >= kHeaderBytes || shared_) return {};
    // New, or its header cut short by a crash while it was made.
    if (::ftruncate(fd_.Get(), 0) != 0) return Fail(Failed("cannot start", LastHostError()));
    if (auto done = WriteAll(fd_.Get(), kFileHeader, 0); !done) return Fail(Failed("cannot start", done.error()));
    if (auto done = DataSync(fd_.Get()); !done) return Fail(Failed("cannot start", done.error()));
    state_.known = false;
    return {};
}

Expected<void, std::string> WriteJournal::LockFile(bool create) {
    if (depth_ > 0) {
        // Held already: only a journal that was not there yet is made now.
        if (absent_ && create) TRY(OpenLocked(true));
        ++depth_;
        return {};
    }
    if (auto opened = OpenLocked(create); !opened) {
        fd_.Reset();
        state_.known = false;
        return opened;
    }
    depth_ = 1;
    return {};
}

void WriteJournal::Unlock() {
    if (depth_ == 0 || --depth_ > 0) return;
    fresh_ = false;
    if (fd_) ::flock(fd_.Get(), LOCK_UN);
}

Expected<WriteJournal::Hold, std::string> WriteJournal::Lock() {
    TRY(LockFile(false));
    return Hold(*this);
}

void WriteJournal::Add(const JournalRecord& record, std::uint64_t at, std::uint64_t length, std::uint32_t crc) {
    State& s = state_;
    if (s.records == 0) s.base = record.sequence;
    if (s.checkpoints.empty() || at - s.checkpoints.back() >= s.gap) {
        if (s.checkpoints.size() == kMaxCheckpoints) {
            // Every other one goes: the pieces read back at once are twice as long.
            for (std::size_t i = 0; i < kMaxCheckpoints / 2; ++i) s.checkpoints[i] = s.checkpoints[2 * i];
            s.checkpoints.resize(kMaxCheckpoints / 2);
            s.gap *= 2;
        }
        if (s.checkpoints.empty() || at - s.checkpoints.back() >= s.gap) s.checkpoints.push_back(at);
    }
    if (record.kind == JournalRecord::Kind::Undo && record.undoes >= s.base) {
        std::uint64_t bit = record.undoes - s.base;
        if (s.undone.size() <= bit / 64) s.undone.resize(bit / 64 + 1);
        s.undone[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    if (record.kind != JournalRecord::Kind::Outcome) ++s.listed;
    ++s.records;
    s.lastSequence = std::max(s.lastSequence, record.sequence);
    s.lastStart = at;
    s.lastCrc = crc;
    s.end = at + length;
}

Expected<void, std::string> WriteJournal::Scan(std::vector<JournalRecord>* records) {
    if (!records && fresh_ && state_.known) return {};
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) return Fail(Failed("cannot look at", LastHostError()));
    auto size = static_cast<std::uint64_t>(st.st_size);
    // What was read already is read again only when the file is another or its last record known
    // is gone (taken out again by another run's undo whose bytes could not be written).
    bool same = !records && state_.known && state_.inode == st.st_ino && size >= state_.end;
    if (same && state_.records > 0) {
        std::uint8_t crc[4];
        same = ::pread(fd_.Get(), crc, 4, static_cast<off_t>(state_.end - 4)) == 4 && CrcOf(crc) == state_.lastCrc;
    }
    if (same && size == state_.size) return {};
    if (!same) {
        state_ = State{};
        state_.end = kHeaderBytes;
    }
    state_.known = false;
    state_.inode = st.st_ino;
    state_.size = size;
    ChunkReader reader(fd_.Get(), size);
    std::uint64_t at = state_.end;
    for (;;) {
        JournalRecord record;
        auto whole = RecordAt(reader, at, &record);
        if (!whole) {
            if (reader.failed) break;
            // Bytes that are no record: the next whole one after them is read on.
            auto next = NextRecord(reader, at);
            if (!next) break;
            if (state_.damage.size() < kMaxDamage) state_.damage.push_back({at, state_.lastSequence + 1, state_.listed});
            at = *next;
            continue;
        }
        Add(record, at, whole->length, whole->crc);
        if (records) records->push_back(std::move(record));
        at += whole->length;
    }
    if (reader.failed) return Fail(Failed("cannot read", *reader.failed));
    state_.end = at;
    // What follows the last whole record can only be the one an append left unfinished; more
    // than any record could be is damage, and appending after it would hide every new record.
    state_.damagedTail = size - at > kFrameBytes + kMaxPayload;
    state_.known = true;
    fresh_ = depth_ > 0;
    return {};
}

Expected<void, std::string> WriteJournal::DropOldest(std::uint64_t incoming) {
    // Records lie one after the other: what is kept is every byte from the first record that
    // starts where they may, found from the last place known before it.
    std::uint64_t from = DropOldestKeepsFrom(config_.limitBytes, state_.end, incoming);
    auto checkpoint = std::upper_bound(state_.checkpoints.begin(), state_.checkpoints.end(), from);
    std::uint64_t first = checkpoint == state_.checkpoints.begin() ? kHeaderBytes : *std::prev(checkpoint);
    ChunkReader reader(fd_.Get(), state_.end);
    while (first < from) {
        auto frame = reader.Get(first, 8);
        auto length = frame.empty() ? std::nullopt : FramedLength(frame);
        if (!length) return Fail(Failed("cannot drop the oldest records of", reader.failed.value_or(HostError{EIO})));
        first += *length;
    }
    std::string temporary = config_.path + ".new";
    ::unlink(temporary.c_str());  // left by a crash while dropping; the lock says nobody else is
    UniqueFd next(::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!next) return Fail(Failed("cannot drop the oldest records of", LastHostError()));
    // Locked before it has its name, so whoever opens it by that name waits for this append.
    ::flock(next.Get(), LOCK_EX);
    auto fail = [&](HostError error) {
        ::unlink(temporary.c_str());
        return Failed("cannot drop the oldest records of", error);
    };
    std::uint64_t out = 0;
    if (auto done = WriteAll(next.Get(), kFileHeader, out); !done) return Fail(fail(done.error()));
    out += kHeaderBytes;
    for (std::uint64_t at = first; at < state_.end;) {
        auto bytes = reader.Get(at, static_cast<std::size_t>(std::min<std::uint64_t>(kWindowBytes, state_.end - at)));
        if (bytes.empty()) return Fail(fail(reader.failed.value_or(HostError{EIO})));
        if (auto done = WriteAll(next.Get(), bytes, out); !done) return Fail(fail(done.error()));
        out += bytes.size();
        at += bytes.size();
    }
    if (auto done = DataSync(next.Get()); !done) return Fail(fail(done.error()));
    if (::rename(temporary.c_str(), config_.path.c_str()) != 0) return Fail(fail(LastHostError()));
    if (auto done = SyncDirectory(Directory(config_.path)); !done)
        return Fail(Failed("cannot make lasting the directory of", done.error()));
    fd_ = std::move(next);
    state_.known = false;
    return Scan(nullptr);
}

Expected<void, std::string> WriteJournal::Append(JournalRecord& record) {
    TRY(LockFile(true));
    Hold held(*this);
    TRY(Scan(nullptr));
    if (shared_) return Fail("cannot record the write: the journal " + config_.path + " may only be read");
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) return Fail(Failed("cannot look at", LastHostError()));
    TRY(RefuseUnsafeJournal(config_.path, st, true));
    if (Damaged(record.kind)) return Fail(Damaged());
    // An outcome shares the number of the record it tells about: the numbers shown stay those of
    // writes and undos.
    record.sequence = record.kind == JournalRecord::Kind::Outcome ? record.undoes : state_.lastSequence + 1;
    record.time = static_cast<std::int64_t>(std::time(nullptr));
    std::vector<std::uint8_t> bytes = EncodeRecord(record);
    if (bytes.size() > kFrameBytes + kMaxPayload)
        return Fail("a write of " + std::to_string(record.after.size()) + " bytes is too large for the journal");
    // Dropping the oldest would cut damage out with them.
    if (state_.end + bytes.size() > config_.limitBytes && state_.records > 0 && state_.damage.empty())
        TRY(DropOldest(bytes.size()));
    int fd = fd_.Get();
    std::uint64_t at = state_.end;
    auto abandon = [&](HostError error) {
        // Nothing half-written is left for the next append to stop at.
        if (::ftruncate(fd, static_cast<off_t>(at)) == 0) static_cast<void>(DataSync(fd));
        state_.known = false;
        return Failed("cannot record the write in", error);
    };
    if (state_.size > at && ::ftruncate(fd, static_cast<off_t>(at)) != 0) return Fail(abandon(LastHostError()));
    // A test may stop the append of a write or an undo half-way; otherwise the record goes in one piece.
    bool stoppable = config_.testPoint && record.kind != JournalRecord::Kind::Outcome;
    std::size_t cut = stoppable ? bytes.size() / 2 : bytes.size();
    if (auto done = WriteAll(fd, std::span(bytes).first(cut), at); !done) return Fail(abandon(done.error()));
    if (stoppable) Stop(JournalPoint::HalfAppended);
    if (auto done = WriteAll(fd, std::span(bytes).subspan(cut), at + cut); !done) return Fail(abandon(done.error()));
    if (auto done = DataSync(fd); !done) return Fail(abandon(done.error()));
    state_.size = at + bytes.size();
    Add(record, at, bytes.size(), CrcOf(bytes));
    if (stoppable) Stop(JournalPoint::Recorded);
    return {};
}

std::optional<WriteTarget> WriteJournal::RecordWriteTo(WriteTarget target, int fd, std::uint64_t offset,
                                                       std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                                       const std::string& where, std::uint64_t& sequence) {
    auto identity = IdentityWith(fd, offset, after);
    if (!identity) {
        Report("the write of " + std::to_string(after.size()) + " bytes " + where +
               " was not made: it cannot be looked at for the journal: " + std::strerror(identity.error().code));
        return std::nullopt;
    }
    target.identity = *identity;
    if (!RecordWrite(target, offset, before, after, &sequence)) return std::nullopt;
    return target;
}

bool WriteJournal::RecordWrite(const WriteTarget& target, std::uint64_t offset, std::span<const std::uint8_t> before,
                               std::span<const std::uint8_t> after, std::uint64_t* sequence) {
    JournalRecord record;
    record.target = target;
    record.offset = offset;
    record.before.assign(before.begin(), before.end());
    record.after.assign(after.begin(), after.end());
    auto appended = Append(record);
    if (!appended)
        Report("the write of " + std::to_string(after.size()) + " bytes at byte " + std::to_string(offset) + " of " +
               target.path + " was not made: " + appended.error());
    if (appended && sequence) *sequence = record.sequence;
    return appended.has_value();
}

void WriteJournal::RecordOutcome(const WriteTarget& target, std::uint64_t sequence, const Expected<void, HostError>& outcome) {
    JournalRecord record;
    record.kind = JournalRecord::Kind::Outcome;
    record.undoes = sequence;
    record.error = outcome ? 0 : outcome.error().code;
    record.target = target;
    if (auto appended = Append(record); !appended)
        Report("how record " + std::to_string(sequence) + " of " + target.path +
               " went could not be recorded: " + appended.error());
}

Expected<void, std::string> WriteJournal::DropLast(std::uint64_t sequence) {
    Hold held = TRY(Lock());
    if (absent_) return Fail("the journal " + config_.path + " is gone");
    TRY(Scan(nullptr));
    if (state_.records == 0 || state_.lastSequence != sequence || shared_)
        return Fail("record " + std::to_string(sequence) + " is not the last of the journal " + config_.path);
    std::uint64_t start = state_.lastStart;
    state_.known = false;
    if (::ftruncate(fd_.Get(), static_cast<off_t>(start)) != 0)
        return Fail(Failed("cannot take the last record out of", LastHostError()));
    if (auto done = DataSync(fd_.Get()); !done) return Fail(Failed("cannot take the last record out of", done.error()));
    return {};
}

JournalContents WriteJournal::Found() const {
    JournalContents contents;
    contents.ignoredBytes = state_.size - state_.end;
    contents.damaged = state_.damagedTail;
    for (const Damage& d : state_.damage) contents.damage.push_back({d.at, d.record, state_.listed - d.listedBefore});
    return contents;
}

Expected<JournalContents, std::string> WriteJournal::Read() {
    Hold held = TRY(Lock());
    if (absent_) return JournalContents{};
    std::vector<JournalRecord> records;
    TRY(Scan(&records));
    JournalContents contents = Found();
    contents.records = std::move(records);
    return contents;
}

Expected<JournalContents, std::string> WriteJournal::ReadNewestFirst(const Visit& visit) {
    // The journal is locked while it is scanned and while each piece is read, not while `visit`
    // takes its records (a listing piped to a pager holds up no write). The file scanned is read
    // on through a descriptor of its own: one that replaces it takes none of its bytes away, and
    // only its last record can be taken out, which is then not told.
    JournalContents found;
    std::vector<std::uint64_t> checkpoints;
    std::vector<Damage> damage;
    std::uint64_t end = 0;
    UniqueFd file;
    {
        Hold held = TRY(Lock());
        if (absent_) return found;
        TRY(Scan(nullptr));
        file.Reset(::fcntl(fd_.Get(), F_DUPFD_CLOEXEC, 0));
        if (!file) return Fail(Failed("cannot read", LastHostError()));
        found = Found();
        end = state_.end;
        checkpoints = state_.checkpoints;
        damage = state_.damage;
    }
    std::vector<std::uint64_t> starts;
    for (std::size_t piece = checkpoints.size(); piece-- > 0;) {
        std::uint64_t from = checkpoints[piece], to = piece + 1 < checkpoints.size() ? checkpoints[piece + 1] : end;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(to - from));
        {
            Hold held = TRY(Lock());
            auto got = ReadAt(file.Get(), bytes, from);
            if (!got) return Fail(Failed("cannot read", got.error()));
            bytes.resize(*got);
        }
        ChunkReader reader(std::move(bytes), from);
        // Where no damage is known the records lie one after the other: their lengths are enough.
        bool whole = damage.size() < kMaxDamage &&
                     std::none_of(damage.begin(), damage.end(), [&](const Damage& d) { return d.at >= from && d.at < to; });
        starts.clear();
        for (std::uint64_t at = from; at < to;) {
            if (whole) {
                auto frame = reader.Get(at, 8);
                auto length = frame.empty() ? std::nullopt : FramedLength(frame);
                if (!length) break;
                starts.push_back(at);
                at += *length;
                continue;
            }
            if (auto record = RecordAt(reader, at, nullptr)) {
                starts.push_back(at);
                at += record->length;
                continue;
            }
            auto next = NextRecord(reader, at);
            if (!next) break;
            at = *next;
        }
        for (auto at = starts.rbegin(); at != starts.rend(); ++at) {
            JournalRecord record;
            if (!RecordAt(reader, *at, &record)) continue;  // taken out since it was scanned
            if (!visit(record, *at, record.kind == JournalRecord::Kind::Write && Undone(record.sequence))) return found;
        }
    }
    return found;
}

bool WriteJournal::Undone(std::uint64_t sequence) const {
    std::uint64_t bit = sequence - state_.base;
    return sequence >= state_.base && bit / 64 < state_.undone.size() && (state_.undone[bit / 64] >> (bit % 64) & 1) != 0;
}

Expected<bool, std::string> WriteJournal::IsUndone(std::uint64_t sequence) {
    Hold held = TRY(Lock());
    if (absent_) return false;
    TRY(Scan(nullptr));
    return Undone(sequence);
}

}  // namespace ravelton::platform
