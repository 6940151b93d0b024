// What names a drive's backing: PATH, PATH@N or PATH@all, and the drives that @all becomes.
#include <variant>

#include "platform/frontend/launcher/options.h"
#include "platform/storage/attach_disk.h"
#include "platform/storage/image_file.h"
#include "platform/storage/partition_table.h"

namespace ravelton::platform {

std::variant<DriveSpec, std::string> ParseDriveSpec(const std::string& text) {
    DriveSpec spec{text, 0};
    std::size_t at = text.rfind('@');
    if (at == std::string::npos || at + 1 == text.size()) return spec;
    std::string suffix = text.substr(at + 1);
    if (suffix == "all") {
        spec.partition = DriveConfig::kAllFatPartitions;
    } else if (suffix.find_first_not_of("0123456789") == std::string::npos) {
        auto number = ParseDigits(suffix, 10, kMaxPartitionNumber);
        if (!number || *number == 0)
            return "partition '" + suffix + "' is not a number from 1 to " + std::to_string(kMaxPartitionNumber) +
                   ", nor 'all'";
        spec.partition = static_cast<int>(*number);
    } else {
        return spec;  // an '@' that belongs to the name
    }
    spec.path.resize(at);
    return spec;
}

std::optional<std::string> ExpandAllPartitions(MachineConfig& config) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        DriveConfig& drive = config.Drive(letter);
        if (drive.kind != DriveConfig::Kind::Image || drive.partition != DriveConfig::kAllFatPartitions) continue;
        const std::string name = DriveName(letter, drive) + ": ";
        auto opened = ImageFile::Open(drive.hostPath, true);
        if (auto* why = std::get_if<std::string>(&opened)) return name + *why;
        auto found = FindFatPartitions(*std::get<std::unique_ptr<ImageFile>>(opened));
        if (auto* why = std::get_if<std::string>(&found)) return name + *why;
        const std::vector<Partition>& partitions = std::get<std::vector<Partition>>(found);
        const DriveConfig all = drive;
        drive.partition = partitions.front().number;
        // The others take the next free letters after this one, never A: or B:.
        char next = letter < 'C' ? 'C' : static_cast<char>(letter + 1);
        for (std::size_t i = 1; i < partitions.size(); ++i) {
            while (next <= 'Z' && config.Drive(next).kind != DriveConfig::Kind::None) ++next;
            if (next > 'Z')
                return name + "no drive letter is left for partition " + std::to_string(partitions[i].number) +
                       " (" + std::to_string(partitions.size()) + " FAT partitions)";
            config.Drive(next) = all;
            config.Drive(next).partition = partitions[i].number;
        }
    }
    return std::nullopt;
}

}  // namespace ravelton::platform
