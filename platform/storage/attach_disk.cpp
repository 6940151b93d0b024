#include "platform/storage/attach_disk.h"

#include <array>

#include "platform/storage/fat_table.h"
#include "platform/storage/image_file.h"
#include "platform/storage/partition_table.h"
#include "platform/storage/sector_window.h"

namespace ravelton::platform {
namespace {

// FAT32's root directory must start a chain that is in use.
Expected<void, std::string> CheckRootCluster(BlockDevice& volume, const FatGeometry& g) {
    if (g.type != FatType::Fat32) return {};
    auto entry = FatTable(volume, g).Get(g.rootCluster);
    if (!entry) return Fail("the FAT entry of the root directory cannot be read");
    FatEntry::Kind kind = entry->kind;
    if (kind != FatEntry::Kind::Next && kind != FatEntry::Kind::End)
        return Fail("the root directory cluster " + std::to_string(g.rootCluster) + " is not in use in the FAT");
    return {};
}

}  // namespace

std::string DriveName(char letter, const DriveConfig& config) {
    std::string suffix;
    if (config.partition == DriveConfig::kAllFatPartitions) suffix = "@all";
    else if (config.partition != 0) suffix = "@" + std::to_string(config.partition);
    return std::string("drive ") + letter + ": (" + config.hostPath + suffix + ")";
}

Expected<DiskDrive, std::string> AttachVolume(std::unique_ptr<BlockDevice> disk, int partition) {
    std::array<std::uint8_t, 512> sector{};
    if (partition < 0) return Fail(std::string("'@all' names many drives; each is attached by its own number"));
    if (disk->SectorSize() != 512) return Fail(std::string("the disk's sectors are not 512 bytes"));
    if (!disk->Read({0}, sector)) return Fail(std::string("sector 0 cannot be read"));
    SectorNumber first{0};
    std::uint64_t count = disk->SectorCount();
    bool partitioned = partition != 0 || (!ParseBootSector(sector, count * 512) && LooksLikePartitionTable(sector));
    DiskDrive drive;
    // Sectors without a FAT boot sector to size them are the table's own.
    std::uint32_t sectorSize = 512;
    if (partitioned) {
        auto [p, notice] = TRY(FindPartition(*disk, partition));
        drive.notice = std::move(notice);
        first = p.first;
        count = p.sectorCount;
        sectorSize = p.lbaSize;
        drive.partition = p;
        if (!disk->Read(first, sector))
            return Fail("the first sector of partition " + std::to_string(p.number) + " cannot be read");
    }
    if (auto parsed = ParseBootSector(sector, count * 512)) {
        drive.fat = *parsed;
        sectorSize = parsed->bytesPerSector;
    } else {
        drive.notFatReason = parsed.error();
    }
    if (first.value == 0 && count == disk->SectorCount() && sectorSize == 512) drive.device = std::move(disk);
    else drive.device = std::make_unique<SectorWindow>(std::move(disk), first, count, sectorSize);
    if (drive.fat) {
        if (auto root = CheckRootCluster(*drive.device, *drive.fat); !root) {
            drive.notFatReason = root.error();
            drive.fat.reset();
        }
    }
    return drive;
}

Expected<DiskDrive, std::string> AttachDisk(char letter, const DriveConfig& config, std::shared_ptr<WriteJournal> journal,
                                            std::shared_ptr<TargetLock> lock) {
    std::string name = DriveName(letter, config) + ": ";
    if (config.kind == DriveConfig::Kind::EmptyRemovable) return DiskDrive{std::make_unique<EmptyDrive>(), {}, "no disk", {}, {}};
    auto opened = ImageFile::Open(config.hostPath, config.readOnly);
    if (!opened) return Fail(name + opened.error());
    ImageFile* image = opened->get();  // owned by the drive from here
    auto attached = AttachVolume(std::move(*opened), config.partition);
    if (!attached) return Fail(name + attached.error());
    DiskDrive& drive = *attached;
    // A floppy that cannot serve files is still a disk to mend: the user is told why it has no files.
    if (drive.notice.empty() && config.removable && !drive.fat && !drive.partition)
        drive.notice = "no FAT boot sector (" + drive.notFatReason + "), so its sectors only, for the sector editor";
    if (!drive.notice.empty()) drive.notice = name + drive.notice;
    drive.image = image;
    BindDisk(drive, config, std::move(journal), std::move(lock));
    return attached;
}

void BindDisk(DiskDrive& drive, const DriveConfig& config, std::shared_ptr<WriteJournal> journal,
              std::shared_ptr<TargetLock> lock) {
    if (!drive.image) return;
    // The journal names the partition by the byte it starts at.
    if (journal) drive.image->Journal(std::move(journal), drive.partition ? drive.partition->first.value * 512 : 0);
    if (lock && !config.readOnly) drive.image->LockWith(std::move(lock));
}

Expected<DiskDrives, std::string> AttachDrives(const MachineConfig& config, const std::shared_ptr<WriteJournal>& journal,
                                               const std::shared_ptr<TargetLock>& lock) {
    DiskDrives drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const DriveConfig& drive = config.Drive(letter);
        if (drive.kind != DriveConfig::Kind::Image && drive.kind != DriveConfig::Kind::EmptyRemovable) continue;
        drives[static_cast<std::size_t>(letter - 'A')] = TRY(AttachDisk(letter, drive, journal, lock));
    }
    return drives;
}

}  // namespace ravelton::platform
