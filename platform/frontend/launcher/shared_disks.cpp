#include "platform/frontend/launcher/shared_disks.h"

#include <sys/stat.h>

#include <vector>

#include "platform/storage/attach_disk.h"

namespace ravelton::platform {
namespace {

// What a drive writes: the disk by its identity on the host, and which part of it.
struct Backing {
    char letter;
    dev_t device;
    ino_t inode;
    int partition;
    bool readOnly;
};

bool SameDisk(const Backing& a, const Backing& b) { return a.device == b.device && a.inode == b.inode; }

bool Overlap(const Backing& a, const Backing& b) {
    return SameDisk(a, b) && (a.partition == 0 || b.partition == 0 || a.partition == b.partition);
}

}  // namespace

Expected<void, std::string> RefuseSharedDisks(const MachineConfig& config) {
    std::vector<Backing> backings;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const DriveConfig& drive = config.Drive(letter);
        struct stat info {};
        if (drive.kind != DriveConfig::Kind::Image || ::stat(drive.hostPath.c_str(), &info) != 0) continue;
        // Two nodes of one block device share its number, not an inode.
        const bool device = S_ISBLK(info.st_mode);
        backings.push_back(
            {letter, device ? info.st_rdev : info.st_dev, device ? 0 : info.st_ino, drive.partition, drive.readOnly});
    }
    for (std::size_t i = 0; i < backings.size(); ++i)
        for (std::size_t k = i + 1; k < backings.size(); ++k) {
            const Backing& a = backings[i];
            const Backing& b = backings[k];
            // One of two uses that overlap may write: the other reads what it finds.
            if (!Overlap(a, b) || a.readOnly || b.readOnly) continue;
            return Fail(DriveName(a.letter, config.Drive(a.letter)) + " and " + DriveName(b.letter, config.Drive(b.letter)) +
                        " are one disk: two drives writing it would corrupt it (give all but one ,ro or --read-only)");
        }
    return {};
}

}  // namespace ravelton::platform
