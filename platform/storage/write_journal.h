#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/host/unique_fd.h"
#include "platform/machine/machine_config.h"
#include "platform/storage/journal_record.h"

namespace ravelton::platform {

// What a read of the journal found.
struct JournalContents {
    std::vector<JournalRecord> records;  // oldest first
    // Bytes at the end that are no whole record: one the program was killed while appending.
    std::uint64_t ignoredBytes = 0;
    // More follows than an unfinished record could be: newer records may be lost in it, so
    // nothing is appended or undone until the journal is moved away.
    bool damaged = false;
};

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
    std::optional<std::string> Append(JournalRecord& record);
    // A write of `after` over `before` at `offset` of the target, recorded: false when it could
    // not be, with the line that says why reported, and then the write must not be made.
    // `sequence`, when given, receives the record's number for its outcome.
    bool RecordWrite(const WriteTarget& target, std::uint64_t offset, std::span<const std::uint8_t> before,
                     std::span<const std::uint8_t> after, std::uint64_t* sequence = nullptr);
    // How the write recorded as `sequence` went once it was made: `error` 0 when its bytes are
    // durable, else the errno it failed with. A line is reported when that cannot be recorded.
    void RecordOutcome(const WriteTarget& target, std::uint64_t sequence, int error);
    // Under a Hold: takes the last record out again, when it is the one numbered `sequence` (an
    // undo whose bytes could not be written after all).
    std::optional<std::string> DropLast(std::uint64_t sequence);
    // Every whole record; a journal that does not exist yet holds none.
    std::variant<JournalContents, std::string> Read();
    // The reason given when the journal is damaged.
    std::string Damaged() const;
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
    std::variant<Hold, std::string> Lock();

private:
    struct Span {
        std::uint64_t start, length;
    };
    // What a scan of the open file found; valid while the file keeps this inode and size.
    struct State {
        std::uint64_t inode = 0, size = 0;
        std::uint64_t end = 0;           // after the last whole record
        std::uint64_t lastSequence = 0;
        std::vector<Span> spans;         // every whole record, oldest first
        bool damaged = false;
        bool known = false;
    };
    std::optional<std::string> LockFile(bool create);
    void Unlock();
    std::optional<std::string> OpenLocked(bool create);
    std::optional<std::string> CheckHeader();
    std::optional<std::string> Scan(std::vector<JournalRecord>* records);
    std::optional<std::string> DropOldest(std::uint64_t incoming);
    std::string Failed(const std::string& what, int error) const;
    void Stop(JournalPoint point) const {
        if (config_.testPoint) config_.testPoint(point);
    }

    JournalConfig config_;
    UniqueFd fd_;
    int depth_ = 0;
    bool absent_ = false;  // locked without creating it, and there is no journal yet
    bool shared_ = false;  // opened for reading only, with a shared lock
    State state_;
};

}  // namespace ravelton::platform
