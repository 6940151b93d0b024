#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/result/expected.h"

#include "platform/machine/machine_config.h"
#include "platform/storage/disk_drive.h"

namespace ravelton::platform {

class TargetLock;
class WriteJournal;

// The volume on a disk: partition `partition` of its table (1-based), or with 0 the whole
// disk when sector 0 is a boot sector, else its first FAT partition, else (no table at all)
// the whole disk as sectors only. The reason in words when it cannot be attached. A volume's
// sectors are as its boot sector says, else those of the partition table.
Expected<DiskDrive, std::string> AttachVolume(std::unique_ptr<BlockDevice> disk, int partition);

// "drive C: (/path/disk.img@2)": how messages name a drive.
std::string DriveName(char letter, const DriveConfig& config);

// Opens what backs an image or empty drive; the reason names the drive and its path, and so
// does a notice. With a journal every write to the image goes there first; with a lock, every
// read and write of a writable image holds it under that lock.
Expected<DiskDrive, std::string> AttachDisk(char letter, const DriveConfig& config,
                                            std::shared_ptr<WriteJournal> journal = nullptr,
                                            std::shared_ptr<TargetLock> lock = nullptr);

// Binds the journal and the lock to a drive attached without them, as AttachDisk would have.
void BindDisk(DiskDrive& drive, const DriveConfig& config, std::shared_ptr<WriteJournal> journal,
              std::shared_ptr<TargetLock> lock);

// The sectors of every drive letter (nullopt for host directories and letters without a drive).
using DiskDrives = std::array<std::optional<DiskDrive>, 26>;
// Attaches every image and empty drive of the configuration; the first failure's reason.
Expected<DiskDrives, std::string> AttachDrives(const MachineConfig& config,
                                               const std::shared_ptr<WriteJournal>& journal = nullptr,
                                               const std::shared_ptr<TargetLock>& lock = nullptr);

}  // namespace ravelton::platform
