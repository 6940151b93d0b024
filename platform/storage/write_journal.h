#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/host/host_error.h"
#include "platform/host/unique_fd.h"
#include "platform/machine/machine_config.h"
#include "platform/result/expected.h"
#include "platform/storage/journal_record.h"

namespace ravelton::platform {

// Bytes amid the journal that are no record, with whole records after them.
struct JournalDamage {
    std::uint64_t at = 0;           // where they begin: the end of the last whole record before them
    std::uint64_t record = 0;       // the number after that of the last whole record before them
    std::uint64_t intactAfter = 0;  // the writes and undos after them that are whole
    bool operator==(const JournalDamage&) const = default;
};

// What a read of the journal found.
struct JournalContents {
    std::vector<JournalRecord> records;  // oldest first (Read only)
    // Bytes at the end that are no whole record: one the program was killed while appending.
    std::uint64_t ignoredBytes = 0;
    // More follows than an unfinished record could be: newer records may be lost in it, so
    // nothing is appended or undone until the journal is moved away.
    bool damaged = false;
    // Damage with whole records after it, oldest first (the first kMaxDamage of them): no write
    // is recorded while there is any, though undos are, after the last whole record.
    std::vector<JournalDamage> damage;
};

// Where, at the earliest, the records a journal of `limitBytes` keeps begin when it drops its
// oldest to take a record of `incoming` bytes after its last whole record, which ends at `end`:
// what is kept and the new record fit three quarters of the limit with the header.
std::uint64_t DropOldestKeepsFrom(std::uint64_t limitBytes, std::uint64_t end, std::uint64_t incoming);

// The write journal: a file of checksummed records, appended under an exclusive lock (flock), each
// made durable (fdatasync) before the write it describes is made. Past its limit the oldest
// records are dropped by writing the rest to a new file that is renamed over the old one, so a
// crash leaves either the whole old journal or the whole new one.
class WriteJournal {
public:
    explicit WriteJournal(JournalConfig config) : config_(std::move(config)) {}
    WriteJournal(const WriteJournal&) = delete;
    WriteJournal& operator=(const WriteJournal&) = delete;

    const std::string& Path() const { return config_.path; }
    // Numbers and stamps the record and makes it durable. The reason in words when it cannot be
    // made durable: then the write it describes must not be made.
    Expected<void, std::string> Append(JournalRecord& record);
    // A write of `after` over `before` at `offset` of the target, recorded: false when it could
    // not be, with the line that says why reported, and then the write must not be made.
    // `sequence`, when given, receives the record's number for its outcome.
    bool RecordWrite(const WriteTarget& target, std::uint64_t offset, std::span<const std::uint8_t> before,
                     std::span<const std::uint8_t> after, std::uint64_t* sequence = nullptr);
    // The same for a target open as `fd`, named as the write will leave it (so an undo tells it
    // from another file or disk that takes its name and inode later): the target as recorded, or
    // nothing, with the line reported, which names the write as "the write of N bytes `where`".
    std::optional<WriteTarget> RecordWriteTo(WriteTarget target, int fd, std::uint64_t offset,
                                             std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                             const std::string& where, std::uint64_t& sequence);
    // How the write recorded as `sequence` went once it was made: its bytes durable, or how it
    // failed. A line is reported when that cannot be recorded.
    void RecordOutcome(const WriteTarget& target, std::uint64_t sequence, const Expected<void, HostError>& outcome);
    // Takes the last record out again, when it is the one numbered `sequence` (an undo whose
    // bytes could not be written after all).
    Expected<void, std::string> DropLast(std::uint64_t sequence);
    // Every whole record, all in memory: for small journals (tests). A journal that does not exist
    // yet holds none.
    Expected<JournalContents, std::string> Read();
    // Every whole record, newest first, each given to `visit` with the byte it starts at and, for
    // a write, whether an undo of it is in the journal, until it returns false; what is returned
    // has no records. The journal is locked only while it is read, a piece of about kWindowBytes
    // at a time whatever its size: besides that only one bit for each record's number (undone or
    // not) and a record's start every megabyte or so are kept. `visit` calls nothing of the
    // journal's (what it says of undos would be of the journal read again).
    using Visit = std::function<bool(const JournalRecord& record, std::uint64_t at, bool undone)>;
    Expected<JournalContents, std::string> ReadNewestFirst(const Visit& visit);
    // Whether the journal holds an undo of the write numbered `sequence`; under a Hold this reads
    // only what was appended since the journal was last read.
    Expected<bool, std::string> IsUndone(std::uint64_t sequence);
    // The reason given when the journal is damaged.
    std::string Damaged() const;

    // The journal's bytes a read holds at once, unless one record is longer.
    static constexpr std::size_t kWindowBytes = std::size_t{1} << 20;
    // The most places of damage told apart; past them the journal is still damaged.
    static constexpr std::size_t kMaxDamage = 64;
    // One line to the user about a write that was not made.
    void Report(const std::string& line) const;

    // While one is held no other process appends: an undo reads, checks and appends as one.
    class Hold {
    public:
        explicit Hold(WriteJournal& journal) : journal_(&journal) {}
        Hold(Hold&& other) noexcept : journal_(std::exchange(other.journal_, nullptr)) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() {
            if (journal_) journal_->Unlock();
        }

    private:
        WriteJournal* journal_;
    };
    Expected<Hold, std::string> Lock();

private:
    struct Damage {
        std::uint64_t at, record, listedBefore;
    };
    // What a scan of the open file found; valid while the file keeps this inode and its records
    // up to `end`, so that a later scan reads only what was appended since.
    struct State {
        std::uint64_t inode = 0, size = 0;
        std::uint64_t end = 0;      // after the last whole record
        std::uint64_t records = 0;  // whole records
        std::uint64_t listed = 0;   // whole writes and undos
        std::uint64_t lastSequence = 0;
        std::uint64_t lastStart = 0;  // of the last whole record
        std::uint32_t lastCrc = 0;    // its checksum, to tell it is still there
        // One bit for every number from `base` on: set when an undo of that write is in the journal.
        std::uint64_t base = 0;
        std::vector<std::uint64_t> undone;
        // Where records start, one at least every `gap` bytes, so the journal can be read back
        // a piece at a time; thinned out past kMaxCheckpoints.
        std::vector<std::uint64_t> checkpoints;
        std::uint64_t gap = kWindowBytes;
        std::vector<Damage> damage;  // amid the records, oldest first
        bool damagedTail = false;    // more after the last record than an unfinished one
        bool known = false;
    };
    static constexpr std::size_t kMaxCheckpoints = std::size_t{1} << 17;
    void Add(const JournalRecord& record, std::uint64_t at, std::uint64_t length, std::uint32_t crc);
    bool Damaged(JournalRecord::Kind kind) const;
    bool Undone(std::uint64_t sequence) const;  // as last scanned
    JournalContents Found() const;
    Expected<void, std::string> LockFile(bool create);
    void Unlock();
    Expected<void, std::string> OpenLocked(bool create);
    Expected<void, std::string> CheckHeader();
    Expected<void, std::string> Scan(std::vector<JournalRecord>* records);
    Expected<void, std::string> DropOldest(std::uint64_t incoming);
    std::string Failed(const std::string& what, HostError error) const;
    void Stop(JournalPoint point) const {
        if (config_.testPoint) config_.testPoint(point);
    }

    JournalConfig config_;
    UniqueFd fd_;
    int depth_ = 0;
    bool absent_ = false;  // locked without creating it, and there is no journal yet
    bool shared_ = false;  // opened for reading only, with a shared lock
    bool fresh_ = false;   // scanned while the lock is held: nobody else has appended since
    State state_;
};

}  // namespace ravelton::platform
