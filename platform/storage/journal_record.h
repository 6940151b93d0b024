#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ravelton::platform {

// What tells the target of a write from a file or disk that takes its name later, perhaps with
// its device and inode too (a file made again where one was removed, another image on a loop
// device): taken as the write leaves the target.
struct TargetIdentity {
    bool blockDevice = false;
    std::uint64_t size = 0;  // bytes
    // When the file was made, where the file system keeps it.
    bool hasBirth = false;
    std::int64_t birthSeconds = 0;
    std::uint32_t birthNanoseconds = 0;
    // Where no birth time tells: the first sector's CRC-32, and the disk ID (a GPT disk's GUID,
    // else the MBR's disk signature at 1B8h).
    bool hasFingerprint = false;
    std::uint32_t firstSectorCrc = 0;
    std::array<std::uint8_t, 16> diskId{};
    std::uint64_t deviceNumber = 0;  // a device node's major and minor (st_rdev)
    bool operator==(const TargetIdentity&) const = default;
};

// The file a write went to, as an undo finds it again: by its path, checked by its device and
// inode and by its identity, so that another file that took the name is never written.
struct WriteTarget {
    WriteTarget() = default;
    WriteTarget(std::string path, std::uint64_t device, std::uint64_t inode, std::uint64_t partitionStart,
                std::optional<TargetIdentity> identity = std::nullopt)
        : path(std::move(path)), device(device), inode(inode), partitionStart(partitionStart), identity(identity) {}
    std::string path;  // absolute
    std::uint64_t device = 0, inode = 0;
    std::uint64_t partitionStart = 0;        // the byte where the drive's partition begins (0: the whole file)
    std::optional<TargetIdentity> identity;  // none in records from before it was kept
    bool operator==(const WriteTarget&) const = default;
};

// One entry of the write journal: the bytes a write replaced and the bytes it put there.
struct JournalRecord {
    // Outcome: how the write (or undo) numbered `undoes` went, appended once its bytes are made
    // durable or have failed; one with none was cut short by a crash, or is from before outcomes.
    enum class Kind : std::uint8_t { Write = 1, Undo = 2, Outcome = 3 };
    Kind kind = Kind::Write;
    std::uint64_t sequence = 0;  // numbered from 1, one more for every write and undo; an outcome has its record's
    std::uint64_t undoes = 0;    // Undo: the sequence of the write it took back; Outcome: of its record
    std::int32_t error = 0;      // Outcome: the errno the write failed with, 0 when it was made
    std::int64_t time = 0;       // seconds since 1970, the host's clock
    WriteTarget target;
    std::uint64_t offset = 0;          // byte offset in the target file
    std::vector<std::uint8_t> before;  // shorter than `after` only where the write made the file longer
    std::vector<std::uint8_t> after;
    bool operator==(const JournalRecord&) const = default;
};

namespace journal_format {
// The first bytes of a journal file.
inline constexpr std::uint8_t kFileHeader[8] = {'R', 'V', 'L', 'T', 'J', 'R', 'N', '1'};
// A record: magic, payload length, payload, CRC-32 of all that goes before it.
inline constexpr std::uint32_t kRecordMagic = 0x524A5652;  // "RVJR"
inline constexpr std::size_t kFrameBytes = 12;
// No write the machine makes comes near this; a length above it is damage, not a record.
inline constexpr std::uint32_t kMaxPayload = 4u << 20;
}  // namespace journal_format

// The record as it is stored, framed and checksummed.
std::vector<std::uint8_t> EncodeRecord(const JournalRecord& record);

// The frame at the start of `bytes`: the whole record's length once the first 8 bytes are
// there, or nullopt when they do not start a record.
std::optional<std::size_t> FramedLength(std::span<const std::uint8_t> bytes);
// A whole framed record, its checksum and every length checked; nullopt for anything else.
std::optional<JournalRecord> DecodeRecord(std::span<const std::uint8_t> framed);

}  // namespace ravelton::platform
