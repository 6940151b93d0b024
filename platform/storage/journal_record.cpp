#include "platform/storage/journal_record.h"

#include <algorithm>

#include "platform/storage/crc32.h"

namespace ravelton::platform {
namespace {

using namespace journal_format;

// kind, an outcome's error in 3 bytes (0 in every other record), sequence, undoes, time, device,
// inode, partition start, offset, and the lengths of the path, the old bytes and the new bytes.
constexpr std::size_t kFixedPayload = 4 + 7 * 8 + 3 * 4;
constexpr std::uint32_t kMaxPath = 4096;
constexpr std::uint32_t kMaxError = 0xFFFFFF;
// After the new bytes, in records that know their target's identity: the length of what follows,
// then flags, size, birth seconds and nanoseconds, first-sector CRC, disk ID and device number.
// A longer block is read as far as this reader knows it.
constexpr std::size_t kIdentityBytes = 1 + 8 + 8 + 4 + 4 + 16 + 8;
enum IdentityFlag : std::uint8_t { kBlockDevice = 1, kBirth = 2, kFingerprint = 4 };

// A little-endian field of up to 8 bytes; the caller has checked that it is there.
std::uint64_t Field(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void Put(std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void Bytes(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

private:
    std::vector<std::uint8_t>& out_;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
    std::uint64_t Get(int width) {
        std::uint64_t value = Field(in_, at_, width);
        at_ += static_cast<std::size_t>(width);
        return value;
    }
    std::span<const std::uint8_t> Bytes(std::size_t count) {
        auto part = in_.subspan(at_, count);
        at_ += count;
        return part;
    }

private:
    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

}  // namespace

std::vector<std::uint8_t> EncodeRecord(const JournalRecord& r) {
    std::vector<std::uint8_t> out;
    std::size_t identity = r.target.identity ? 4 + kIdentityBytes : 0;
    std::size_t payload = kFixedPayload + r.target.path.size() + r.before.size() + r.after.size() + identity;
    out.reserve(kFrameBytes + payload);
    Writer w(out);
    w.Put(kRecordMagic, 4);
    w.Put(payload, 4);
    w.Put(static_cast<std::uint8_t>(r.kind), 1);
    w.Put(static_cast<std::uint32_t>(r.error) & kMaxError, 3);
    for (std::uint64_t value : {r.sequence, r.undoes, static_cast<std::uint64_t>(r.time), r.target.device, r.target.inode,
                                r.target.partitionStart, r.offset})
        w.Put(value, 8);
    w.Put(r.target.path.size(), 4);
    w.Put(r.before.size(), 4);
    w.Put(r.after.size(), 4);
    w.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(r.target.path.data()), r.target.path.size()));
    w.Bytes(r.before);
    w.Bytes(r.after);
    if (const auto& id = r.target.identity) {
        w.Put(kIdentityBytes, 4);
        w.Put((id->blockDevice ? kBlockDevice : 0) | (id->hasBirth ? kBirth : 0) | (id->hasFingerprint ? kFingerprint : 0), 1);
        w.Put(id->size, 8);
        w.Put(static_cast<std::uint64_t>(id->birthSeconds), 8);
        w.Put(id->birthNanoseconds, 4);
        w.Put(id->firstSectorCrc, 4);
        w.Bytes(id->diskId);
        w.Put(id->deviceNumber, 8);
    }
    w.Put(Crc32(out), 4);
    return out;
}

std::optional<std::size_t> FramedLength(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8 || Field(bytes, 0, 4) != kRecordMagic) return std::nullopt;
    auto payload = static_cast<std::uint32_t>(Field(bytes, 4, 4));
    if (payload < kFixedPayload || payload > kMaxPayload) return std::nullopt;
    return kFrameBytes + payload;
}

std::optional<JournalRecord> DecodeRecord(std::span<const std::uint8_t> framed) {
    auto length = FramedLength(framed);
    if (!length || *length != framed.size()) return std::nullopt;
    std::size_t body = framed.size() - 4;
    if (Crc32(framed.first(body)) != Field(framed, body, 4)) return std::nullopt;
    Reader in(framed.subspan(8, body - 8));
    JournalRecord r;
    auto kind = in.Get(1);
    r.error = static_cast<std::int32_t>(in.Get(3));
    using Kind = JournalRecord::Kind;
    if (kind < static_cast<std::uint8_t>(Kind::Write) || kind > static_cast<std::uint8_t>(Kind::Outcome)) return std::nullopt;
    r.kind = static_cast<JournalRecord::Kind>(kind);
    if (r.kind != JournalRecord::Kind::Outcome && r.error != 0) return std::nullopt;
    r.sequence = in.Get(8);
    r.undoes = in.Get(8);
    r.time = static_cast<std::int64_t>(in.Get(8));
    r.target.device = in.Get(8);
    r.target.inode = in.Get(8);
    r.target.partitionStart = in.Get(8);
    r.offset = in.Get(8);
    std::uint64_t pathBytes = in.Get(4), beforeBytes = in.Get(4), afterBytes = in.Get(4);
    std::uint64_t known = kFixedPayload + pathBytes + beforeBytes + afterBytes;
    if (pathBytes > kMaxPath || known > body - 8) return std::nullopt;
    auto path = in.Bytes(pathBytes);
    r.target.path.assign(path.begin(), path.end());
    auto before = in.Bytes(beforeBytes);
    r.before.assign(before.begin(), before.end());
    auto after = in.Bytes(afterBytes);
    r.after.assign(after.begin(), after.end());
    std::uint64_t rest = body - 8 - known;
    if (rest == 0) return r;  // from before identities were kept
    if (rest < 4 + kIdentityBytes || in.Get(4) != rest - 4) return std::nullopt;
    TargetIdentity id;
    auto flags = static_cast<std::uint8_t>(in.Get(1));
    id.blockDevice = flags & kBlockDevice;
    id.hasBirth = flags & kBirth;
    id.hasFingerprint = flags & kFingerprint;
    id.size = in.Get(8);
    id.birthSeconds = static_cast<std::int64_t>(in.Get(8));
    id.birthNanoseconds = static_cast<std::uint32_t>(in.Get(4));
    id.firstSectorCrc = static_cast<std::uint32_t>(in.Get(4));
    auto diskId = in.Bytes(id.diskId.size());
    std::copy(diskId.begin(), diskId.end(), id.diskId.begin());
    id.deviceNumber = in.Get(8);
    r.target.identity = id;
    return r;
}

}  // namespace ravelton::platform
