/*
 * Searches each path for one pattern and writes a line for every hit. OpenTarget turns a path into
 * a descriptor, a byte range and, if there is FAT in it, a Volume. ScanBytes then walks the range
 * through the read and dataRun callbacks, and calls back for each hit, which the Volume puts into
 * words. The map of clusters to files is built only when a hit lies in the data area, and is kept
 * for the later hits of that path. Errors on one path do not stop the others, but they decide the
 * exit code.
 */
#include "platform/frontend/launcher/find_command.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hexedit/find_pattern.h"
#include "platform/frontend/launcher/byte_scan.h"
#include "platform/frontend/launcher/options.h"
#include "platform/host/unique_fd.h"
#include "platform/storage/attach_disk.h"
#include "platform/storage/cluster_map.h"
#include "platform/storage/image_file.h"
#include "platform/text/printable.h"

namespace ravelton::platform {
namespace {

// Eight digits are the least, not the most: an offset of 4 GiB takes nine.
std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%08" PRIX64, value);
    return text;
}

// "0001A3F0 (107504)"
std::string Offset(std::uint64_t value) { return Hex(value) + " (" + std::to_string(value) + ")"; }

std::string PatternRefusal(PatternError error) {
    switch (error) {
        case PatternError::Empty: return "an empty pattern finds nothing";
        // The backslash keeps the two question marks and the quote after them from being read as a
        // trigraph.
        case PatternError::NotNumeric: return "after '$' hex byte pairs are expected, '?\?' for any byte";
        case PatternError::TooLong: break;
    }
    return "more than " + std::to_string(kMaxPatternBytes) + " bytes";
}

// The FAT volume a search describes hits in: where it lies in the searched bytes, and its map
// once a hit in its data area needs it.
class Volume {
public:
    // Takes over the drive, whose fat must be set, since Describe reads the geometry from it
    // unchecked. `start` is a byte offset in the searched file, not in the partition.
    Volume(DiskDrive drive, std::uint64_t start) : drive_(std::move(drive)), start_(start) {}

    std::uint64_t Start() const { return start_; }
    std::uint64_t Bytes() const { return drive_.device->SectorCount() * drive_.device->SectorSize(); }
    const std::optional<Partition>& PartitionOf() const { return drive_.partition; }
    // Whether the map of its files could be made when a hit needed it, or why not.
    const Expected<void, std::string>& Mapped() const { return mapped_; }

    // "sector 209: data, cluster 5, file \DOCS\A.TXT at 000001F0 (496)", for byte `offset` of the volume.
    std::string Describe(std::uint64_t offset) {
        const FatGeometry& g = *drive_.fat;
        std::uint64_t sector = offset / g.bytesPerSector;
        RegionOfSector region = RegionOf(g, sector);
        std::string text = "sector " + std::to_string(sector) + ": " + RegionName(region);
        if (region.region == VolumeRegion::Fat) {
            // Taken from the start of the copy that was hit, so the same entry gives the same
            // cluster number in each copy of the FAT.
            std::uint64_t inFat = offset - g.FatSector(region.fatCopy) * g.bytesPerSector;
            return text + ", entry of cluster " + std::to_string(FatEntryAtByte(g, inFat));
        }
        if (region.region != VolumeRegion::Data) return text;
        text += ", cluster " + std::to_string(region.cluster) + ", ";
        // Building the map takes work that hits outside the data area do not need. If it fails,
        // the hit is still told with its sector and cluster, and the error waits in mapped_ for
        // RunFind to report after the scan.
        if (!map_) {
            auto built = ClusterMap::Build(*drive_.device, g);
            if (!built) {
                mapped_ = Fail("the volume's files cannot be mapped (DOS error " +
                               std::to_string(static_cast<int>(built.error())) + ")");
                return text + "owner not known";
            }
            map_.emplace(std::move(*built));
        }
        std::uint64_t clusterBytes = g.ClusterBytes();
        std::uint64_t inCluster = offset - g.ClusterSector(region.cluster) * g.bytesPerSector;
        // A damaged volume's shared cluster: the chain that took it first, then every other.
        std::vector<ClusterMap::Owner> holders = map_->HoldersOf(region.cluster);
        // Files and directories go on to the next holder, as several chains may claim one cluster.
        // The other kinds end the text at once.
        for (std::size_t i = 0; i < holders.size(); ++i) {
            const ClusterMap::Owner& owner = holders[i];
            std::string name = owner.path;
            // sameName counts from zero: 1 is shown as "entry 2 of that name", and the first one
            // goes unmarked.
            if (owner.sameName > 0) name += " (entry " + std::to_string(owner.sameName + 1) + " of that name)";
            // The owner's index is the cluster's place in its chain. With clusters of 2048 bytes,
            // index 3 and byte 496 of the cluster, this is 3 * 2048 + 496 = 6640. In a file of
            // 5000 bytes that lies in the unused rest of the last cluster, hence "past its end".
            std::uint64_t inFile = std::uint64_t{owner.index} * clusterBytes + inCluster;
            if (i > 0) text += ", also ";
            switch (owner.kind) {
                case ClusterMap::Kind::File:
                    text += "file " + name + " at " + Offset(inFile) + (inFile >= owner.size ? ", past its end" : "");
                    continue;
                case ClusterMap::Kind::Directory: text += "directory " + name; continue;
                case ClusterMap::Kind::Deleted: return text + "deleted " + owner.path;
                case ClusterMap::Kind::Free: return text + "free";
                case ClusterMap::Kind::Bad: return text + "marked bad";
                case ClusterMap::Kind::Lost: break;
            }
            return text + "in use, on no file's chain";
        }
        return text;
    }

private:
    DiskDrive drive_;
    std::uint64_t start_;
    std::optional<ClusterMap> map_;
    Expected<void, std::string> mapped_;
};

// The bytes of one PATH[@N] and the volume in them, if it is FAT.
struct Target {
    // Owned here and lent as a plain number to the callbacks in RunFind, so the Target must
    // outlive the scan.
    UniqueFd fd;
    std::uint64_t begin = 0, end = 0;  // the bytes searched, in the file
    std::optional<Volume> volume;      // with its start in the file
    bool partitionOnly = false;        // PATH@N: offsets are the partition's
};

// With @N the path must hold that partition, and failing to open or attach it is an error. Without
// a number the same failures just mean a plain file, searched from end to end with no volume.
Expected<Target, std::string> OpenTarget(const std::string& given) {
    const DrivePath drive = TRY(ParseDrivePath(given));
    if (drive.partition == DriveConfig::kAllFatPartitions) return Fail("@all names many partitions: give one number");
    struct stat info {};
    if (::stat(drive.path.c_str(), &info) != 0) return Fail(std::string(std::strerror(errno)));
    if (S_ISDIR(info.st_mode)) return Fail("a directory (give an image, a partition, a device or a file)");
    // Checked before the open, because opening a FIFO for reading would wait for a writer.
    if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) return Fail("not a file, an image or a block device");
    Target target;
    target.fd = UniqueFd(::open(drive.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!target.fd) return Fail(std::string(std::strerror(errno)));
    // Seeking to the end gives the size of a block device too, for which stat reports a size of 0.
    off_t size = ::lseek(target.fd.Get(), 0, SEEK_END);
    if (size < 0) return Fail(std::string(std::strerror(errno)));
    target.end = static_cast<std::uint64_t>(size);
    // A boot sector or a partition table makes it a disk; anything else is searched as bytes.
    auto image = ImageFile::Open(drive.path, true);
    if (!image) {
        if (drive.partition != 0) return Fail(image.error());
        return target;
    }
    auto attached = AttachVolume(std::move(*image), drive.partition);
    if (!attached) {
        if (drive.partition != 0) return Fail(attached.error());
        return target;
    }
    DiskDrive& disk = *attached;
    // In bytes of the file: a partition at sector 2048 starts at 1048576, a volume without a
    // partition table at 0.
    std::uint64_t start = disk.partition ? disk.partition->first.value * ImageFile::kSectorSize : 0;
    if (drive.partition != 0) {
        target.partitionOnly = true;
        target.begin = start;
        // A partition table can claim more than a shortened image holds, so the range stops at the
        // end of the file.
        target.end = std::min(target.end, start + disk.device->SectorCount() * disk.device->SectorSize());
    }
    // The drive is moved away here, so everything needed from it has to be read before this line.
    if (disk.fat) target.volume.emplace(std::move(disk), start);
    return target;
}

}  // namespace

int RunFind(const std::string& typed, const std::vector<std::string>& paths, std::ostream& out, std::ostream& err) {
    // The whole line is made printable, since it can carry the typed pattern and a path.
    auto complain = [&](const std::string& line) { err << TerminalText("ravelton: --find: " + line) << '\n'; };
    auto parsed = FindPattern::Parse(typed);
    if (!parsed) {
        complain("'" + typed + "': " + PatternRefusal(parsed.error()));
        return 2;
    }
    if (paths.empty()) {
        complain("no PATH to search");
        return 2;
    }
    const FindPattern& pattern = *parsed;
    bool found = false, failed = false;
    for (const std::string& path : paths) {
        auto opened = OpenTarget(path);
        if (!opened) {
            complain(path + ": " + opened.error());
            failed = true;
            continue;
        }
        Target& target = *opened;
        const std::string prefix = TerminalText(path) + ": ";
        int fd = target.fd.Get();
        // pread leaves the file position alone, so the seeks in dataRun do not disturb it. An
        // interrupted read is tried again; any other error goes back as -errno, which makes
        // ScanBytes retry by sector.
        auto read = [fd](std::uint64_t offset, std::span<std::uint8_t> into) -> std::int64_t {
            while (true) {
                ssize_t got = ::pread(fd, into.data(), into.size(), static_cast<off_t>(offset));
                if (got >= 0) return got;
                if (errno != EINTR) return -errno;
            }
        };
        // A sparse image's holes, where the file system knows them (a device says it is all data).
        auto dataRun = [fd, end = target.end](std::uint64_t offset) -> std::pair<std::uint64_t, std::uint64_t> {
            off_t data = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
            // ENXIO means no data follows, so the rest counts as a hole. Any other error means
            // holes are not known here, and the rest is read as data.
            if (data < 0) return errno == ENXIO ? std::pair{end, end} : std::pair{offset, end};
            off_t hole = ::lseek(fd, data, SEEK_HOLE);
            if (hole < 0) return {static_cast<std::uint64_t>(data), end};
            return {static_cast<std::uint64_t>(data), static_cast<std::uint64_t>(hole)};
        };
        std::string line;
        ScanCounts counts = ScanBytes(
            pattern, read, target.begin, target.end,
            [&](std::uint64_t at) {
                // Offsets are shown from the start of what was asked for. With @N and a partition
                // at 1048576, a hit at 1156080 is shown as 107504; without @N, begin is 0 and
                // nothing changes.
                std::uint64_t shown = at - target.begin;
                line = prefix + Offset(shown);
                Volume* v = target.volume ? &*target.volume : nullptr;
                // The start is compared first, as the unsigned subtraction would wrap for a hit
                // before the volume. Hits outside it, such as in a partition table, get just a
                // sector number.
                if (v && at >= v->Start() && at - v->Start() < v->Bytes()) {
                    // Left out with @N, where the prefix already names the partition.
                    if (!target.partitionOnly && v->PartitionOf())
                        line += " partition " + std::to_string(v->PartitionOf()->number);
                    line += " " + v->Describe(at - v->Start());
                } else {
                    line += " sector " + std::to_string(shown / ImageFile::kSectorSize);
                }
                line += '\n';
                out << line;
            },
            dataRun);
        found |= counts.hits > 0;
        if (target.volume && !target.volume->Mapped()) {
            complain(path + ": " + target.volume->Mapped().error());
            failed = true;
        }
        if (counts.unreadableSectors > 0) {
            complain(path + ": " + std::to_string(counts.unreadableSectors) +
                     (counts.unreadableSectors == 1 ? " sector" : " sectors") + " could not be read and were skipped");
            failed = true;
        }
    }
    out.flush();
    // An error outranks a hit: 2 is returned even if lines were written.
    return failed ? 2 : found ? 0 : 1;
}

}  // namespace ravelton::platform
