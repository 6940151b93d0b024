/*
 * Tells whether an open file or block device is still the one a journal record was made for.
 * IdentityWith gathers the kind, device number and size, then either the birth time or, lacking
 * one, a checksum of the first sector and a disk id. It counts the bytes of the write as already
 * there, so an identity taken before the write can match one taken after it. SameTarget compares
 * the recorded identity with the present one and puts the first difference into words.
 */
#include "platform/storage/target_identity.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/storage/crc32.h"
#include "platform/storage/data_sync.h"

namespace ravelton::platform {
namespace {

constexpr std::size_t kSector = 512;
constexpr std::uint8_t kGptSignature[8] = {'E', 'F', 'I', ' ', 'P', 'A', 'R', 'T'};
constexpr std::size_t kGptDiskGuid = kSector + 56;
constexpr std::size_t kMbrDiskSignature = 0x1B8;

// The first two sectors, as far as the target reaches, with the part of `bytes` that falls there.
Expected<void, HostError> FirstSectors(int fd, std::uint64_t size, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                                       std::array<std::uint8_t, 2 * kSector>& head, std::size_t& have) {
    // The read may stop short of a size that already counts the coming write. With 100 bytes on
    // disk and 50 to go at 200, `have` goes from 100 to 250, and bytes 100 to 199 stay zero like
    // the gap such a write leaves.
    have = TRY(ReadAt(fd, std::span(head).first(static_cast<std::size_t>(std::min<std::uint64_t>(size, head.size()))), 0));
    for (std::size_t i = 0; i < bytes.size() && offset + i < head.size(); ++i) {
        head[static_cast<std::size_t>(offset + i)] = bytes[i];
        have = std::max(have, static_cast<std::size_t>(offset + i + 1));
    }
    return {};
}

std::string Size(std::uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

}  // namespace

Expected<TargetIdentity, HostError> IdentityWith(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE | STATX_BTIME, &st) != 0) return Fail(LastHostError());
    TargetIdentity id;
    id.blockDevice = S_ISBLK(st.stx_mode);
    if (id.blockDevice) id.deviceNumber = makedev(st.stx_rdev_major, st.stx_rdev_minor);
    id.size = st.stx_size;
    // statx gives no capacity for a block device, so the size comes from the driver.
    if (id.blockDevice && ::ioctl(fd, BLKGETSIZE64, &id.size) != 0) return Fail(LastHostError());
    // A write past the end of a file makes it longer; a device keeps its size.
    if (!id.blockDevice) id.size = std::max<std::uint64_t>(id.size, offset + bytes.size());
    // A device node's birth time would tell about the node, not the disk behind it.
    id.hasBirth = !id.blockDevice && (st.stx_mask & STATX_BTIME);
    if (id.hasBirth) {
        id.birthSeconds = st.stx_btime.tv_sec;
        id.birthNanoseconds = st.stx_btime.tv_nsec;
        return id;
    }
    std::array<std::uint8_t, 2 * kSector> head{};
    std::size_t have = 0;
    TRY(FirstSectors(fd, id.size, offset, bytes, head, have));
    id.hasFingerprint = true;
    std::size_t first = std::min(have, kSector);
    id.firstSectorCrc = Crc32(std::span(head).first(first));
    // The GUID ends at byte 584, so a shorter head can only offer the four MBR bytes at 440.
    if (have >= kGptDiskGuid + 16 && std::memcmp(head.data() + kSector, kGptSignature, sizeof kGptSignature) == 0)
        std::copy_n(head.begin() + kGptDiskGuid, 16, id.diskId.begin());
    else if (have >= kMbrDiskSignature + 4) std::copy_n(head.begin() + kMbrDiskSignature, 4, id.diskId.begin());
    return id;
}

Expected<void, std::string> SameTarget(const WriteTarget& written, const TargetIdentity& now) {
    if (!written.identity) return {};  // a record from before: its device and inode alone tell
    const TargetIdentity& then = *written.identity;
    std::string taken = then.blockDevice ? "another disk has taken the device " + written.path
                                         : "another file has taken the name " + written.path;
    if (then.blockDevice != now.blockDevice || then.deviceNumber != now.deviceNumber) return Fail(taken);
    // One file system keeps birth times for all its files or for none.
    if (then.hasBirth && now.hasBirth && (now.birthSeconds != then.birthSeconds || now.birthNanoseconds != then.birthNanoseconds))
        return Fail(taken);
    if (then.hasFingerprint && now.hasFingerprint && (now.firstSectorCrc != then.firstSectorCrc || now.diskId != then.diskId))
        return Fail(taken);
    // Compared last, so that a replaced target is reported as replaced and not as grown or shrunk.
    if (now.size != then.size)
        return Fail(written.path + " has " + (now.size > then.size ? "grown" : "shrunk") + " since the write (" + Size(now.size) +
                    " now, " + Size(then.size) + " then)");
    return {};
}

}  // namespace ravelton::platform
