// The paths on the command line that come without an option, as a user of an emulator or a
// hex editor gives them: each becomes the next free drive of the kind it is.
#include "platform/frontend/launcher/path_arguments.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/frontend/launcher/options.h"
#include "platform/storage/boot_sector.h"
#include "platform/storage/file_system_probe.h"
#include "platform/storage/host_directory.h"
#include "platform/storage/image_file.h"
#include "platform/storage/partition_table.h"

namespace ravelton::platform {
namespace {

// The sizes a floppy disk image comes in, from 160K single-sided to 2.88M extra density.
constexpr std::uint64_t kSmallestFloppy = 160 * 1024, kLargestFloppy = 2880 * 1024;
// The sizes PC floppy disks were formatted to, in KiB. A file of exactly one of them is a floppy
// image even when its boot sector is damaged or blank: mending that is the sector editor's job.
constexpr std::uint64_t kFloppyKilobytes[] = {160, 180, 320, 360, 720, 1200, 1440, 1680, 1722, 2880};

bool StandardFloppySize(std::uint64_t bytes) {
    for (std::uint64_t kilobytes : kFloppyKilobytes)
        if (bytes == kilobytes * 1024) return true;
    return false;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Absolute(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec).lexically_normal();
    // "." and "dir/" name the directory itself, without a separator after it.
    if (!absolute.has_filename() && absolute != absolute.root_path()) absolute = absolute.parent_path();
    return absolute.string();
}

// The same directory by any spelling, so that two files of one directory share its drive.
std::string SameDirectoryKey(const std::string& path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

// The name DOS gives the file in the root of the drive on `directory`: its 8.3 alias where the
// host name is longer. Empty when the drive cannot show it (a link that leads out).
std::string DosNameIn(const std::string& directory, const std::string& file) {
    auto drive = HostDirectoryDrive::Attach(directory);
    auto dos = drive ? (*drive)->DosPathOf(file) : std::nullopt;
    return dos && dos->size() == 1 ? dos->front() : std::string();
}

// The next letter from `from` to `to` that neither --drive nor an earlier path took.
char FreeLetter(char from, char to, const std::string& taken) {
    for (char letter = from; letter <= to; ++letter)
        if (taken.find(letter) == std::string::npos) return letter;
    return 0;
}

}  // namespace

Expected<PathKind, std::string> ClassifyPath(const std::string& path, int partition) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Fail(Quoted(path) + ": " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) {
        if (partition != 0) return Fail(Quoted(path) + " is a directory, which has no partitions");
        return PathKind::Directory;
    }
    if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode))
        return Fail(Quoted(path) + " is not a directory, a file or a block device");
    if (partition != 0) return PathKind::Disk;
    if (S_ISREG(info.st_mode) && info.st_size < static_cast<off_t>(ImageFile::kSectorSize)) return PathKind::File;
    auto opened = TRY(ImageFile::Open(path, true));
    ImageFile& image = *opened;
    std::array<std::uint8_t, ImageFile::kSectorSize> sector{};
    const std::uint64_t bytes = image.SectorCount() * ImageFile::kSectorSize;
    const bool readable = image.Read({0}, sector).has_value();
    if (readable && ParseBootSector(sector, bytes).has_value())
        return bytes >= kSmallestFloppy && bytes <= kLargestFloppy ? PathKind::Floppy : PathKind::Disk;
    if ((readable && LooksLikePartitionTable(sector)) || S_ISBLK(info.st_mode)) return PathKind::Disk;
    if (StandardFloppySize(bytes)) return PathKind::Floppy;
    // A FAT volume whose boot sector fails a check (a FAT32 layout with too few clusters) is
    // still a disk, to be mended in the sector editor, not a file to edit.
    auto probed = ProbeFileSystem(path, 0, bytes);
    if (probed && probed->type == "vfat") return PathKind::Disk;
    return PathKind::File;
}

Expected<void, std::string> ExpandAllPartitionsTaking(MachineConfig& config, std::string& taken) {
    std::array<DriveConfig::Kind, 26> before{};
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = config.drives[i].kind;
    TRY(ExpandAllPartitions(config));
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] == DriveConfig::Kind::None && config.drives[i].kind != DriveConfig::Kind::None)
            taken.push_back(static_cast<char>('A' + i));
    return {};
}

Expected<void, std::string> AttachPathArguments(const std::vector<std::string>& paths, const std::string& claimed,
                                                MachineConfig& config) {
    std::string taken = claimed;
    bool startChosen = false;
    auto attachDirectory = [&](const std::string& directory) -> Expected<char, std::string> {
        // A directory that is a drive already, by --drive or an earlier path, is not attached twice.
        for (char letter : taken) {
            const DriveConfig& drive = config.Drive(letter);
            if (drive.kind == DriveConfig::Kind::HostDirectory && SameDirectoryKey(drive.hostPath) == SameDirectoryKey(directory))
                return letter;
        }
        char letter = FreeLetter('C', 'Z', taken);
        if (!letter) return Fail(std::string("no drive letter is left for it (C: to Z: are taken)"));
        config.Drive(letter) = {DriveConfig::Kind::HostDirectory, directory, false};
        taken.push_back(letter);
        return letter;
    };
    for (const std::string& text : paths) {
        if (text.empty()) return Fail(std::string("an empty path is not a drive"));
        auto split = ParseDrivePath(text);
        if (!split) return Fail(Quoted(text) + ": " + split.error());
        const DrivePath& given = *split;
        switch (TRY(ClassifyPath(given.path, given.partition))) {
            case PathKind::Floppy: {
                char letter = FreeLetter('A', 'B', taken);
                if (!letter) return Fail(Quoted(text) + ": no floppy drive is left for it (A: and B: are taken)");
                config.Drive(letter) = {DriveConfig::Kind::Image, Absolute(given.path), true};
                taken.push_back(letter);
                break;
            }
            case PathKind::Disk: {
                char letter = FreeLetter('C', 'Z', taken);
                if (!letter) return Fail(Quoted(text) + ": no drive letter is left for it (C: to Z: are taken)");
                struct stat info {};
                DriveConfig drive{DriveConfig::Kind::Image, Absolute(given.path), false, given.partition};
                drive.sayWhenSectorsOnly = true;
                // A device is a real disk: written only when --drive asks for it with ,rw.
                drive.readOnly = ::stat(given.path.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
                config.Drive(letter) = drive;
                taken.push_back(letter);
                // Its partitions come next, before the paths after it.
                if (given.partition == DriveConfig::kAllFatPartitions) TRY(ExpandAllPartitionsTaking(config, taken));
                break;
            }
            case PathKind::Directory: {
                auto letter = attachDirectory(Absolute(given.path));
                if (!letter) return Fail(Quoted(text) + ": " + letter.error());
                break;
            }
            case PathKind::File: {
                auto letter = attachDirectory(Absolute(std::filesystem::path(Absolute(given.path)).parent_path()));
                if (!letter) return Fail(Quoted(text) + ": " + letter.error());
                if (!startChosen) {
                    config.startDrive = *letter;
                    config.startFile = DosNameIn(config.Drive(config.startDrive).hostPath, Absolute(given.path));
                }
                startChosen = true;
                break;
            }
        }
    }
    return {};
}

}  // namespace ravelton::platform
