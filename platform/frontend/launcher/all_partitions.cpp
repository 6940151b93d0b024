// PATH@all: the drives it becomes, one for each FAT partition of the disk.

#include "platform/frontend/launcher/options.h"
#include "platform/storage/attach_disk.h"
#include "platform/storage/image_file.h"
#include "platform/storage/partition_table.h"

namespace ravelton::platform {

Expected<void, std::string> ExpandAllPartitions(MachineConfig& config) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        DriveConfig& drive = config.Drive(letter);
        if (drive.kind != DriveConfig::Kind::Image || drive.partition != DriveConfig::kAllFatPartitions) continue;
        const std::string name = DriveName(letter, drive) + ": ";
        auto opened = ImageFile::Open(drive.hostPath, true);
        if (!opened) return Fail(name + opened.error());
        auto found = FindFatPartitions(**opened);
        if (!found) return Fail(name + found.error());
        const std::vector<Partition>& partitions = found->partitions;
        const DriveConfig all = drive;
        drive.partition = partitions.front().number;
        // The others take the next free letters after this one, never A: or B:.
        char next = letter < 'C' ? 'C' : static_cast<char>(letter + 1);
        for (std::size_t i = 1; i < partitions.size(); ++i) {
            while (next <= 'Z' && config.Drive(next).kind != DriveConfig::Kind::None) ++next;
            if (next > 'Z')
                return Fail(name + "no drive letter is left for partition " + std::to_string(partitions[i].number) + " (" +
                            std::to_string(partitions.size()) + " FAT partitions)");
            config.Drive(next) = all;
            config.Drive(next).partition = partitions[i].number;
        }
    }
    return {};
}

}  // namespace ravelton::platform
