#include "platform/frontend/launcher/drive_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "platform/storage/file_system_probe.h"
#include "platform/text/printable.h"

namespace ravelton::platform {
namespace {

// Text taken from disks and paths, made safe for a terminal.
std::string TerminalSafe(const std::string& text) { return TerminalText(text); }

// The largest unit in which the size is a whole number, if that needs at most five digits;
// else one decimal in the largest unit it fills.
std::string Size(std::uint64_t bytes) {
    static constexpr const char* kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    int whole = 0;
    while (whole < 4 && bytes % (std::uint64_t{1} << (10 * (whole + 1))) == 0 && bytes != 0) ++whole;
    std::uint64_t value = bytes >> (10 * whole);
    if (value < 100000) return std::to_string(value) + " " + kUnits[whole];
    int unit = 0;
    while (unit < 4 && bytes >= (std::uint64_t{1} << (10 * (unit + 1)))) ++unit;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", static_cast<double>(bytes) / static_cast<double>(std::uint64_t{1} << (10 * unit)),
                  kUnits[unit]);
    return text;
}

std::size_t Width(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string FatName(FatType type) {
    switch (type) {
        case FatType::Fat12: return "FAT12";
        case FatType::Fat16: return "FAT16";
        case FatType::Fat32: return "FAT32";
    }
    return "FAT";
}

bool IsDevice(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
}

// The names sfdisk -l gives the types a FAT volume is most often found under, and their neighbours.
struct TypeName {
    const char* guid;
    const char* name;
};
constexpr TypeName kGptTypes[] = {
    {"C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "EFI System"},
    {"EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", "Microsoft basic data"},
    {"E3C9E316-0B5C-4DB8-817D-F92DF00215AE", "Microsoft reserved"},
    {"DE94BBA4-06D1-4D40-A16A-BFD50179D6AC", "Windows recovery environment"},
    {"21686148-6449-6E6F-744E-656564454649", "BIOS boot"},
    {"0FC63DAF-8483-4772-8E79-3D69D8477DE4", "Linux filesystem"},
    {"0657FD6D-A4AB-43C4-84E5-0933C84B4F4F", "Linux swap"},
};
struct MbrTypeName {
    std::uint8_t type;
    const char* name;
};
constexpr MbrTypeName kMbrTypes[] = {
    {0x01, "FAT12"},     {0x04, "FAT16 <32M"},         {0x06, "FAT16"},           {0x07, "HPFS/NTFS/exFAT"},
    {0x0B, "W95 FAT32"}, {0x0C, "W95 FAT32 (LBA)"},    {0x0E, "W95 FAT16 (LBA)"}, {0x82, "Linux swap"},
    {0x83, "Linux"},     {0xEF, "EFI (FAT-12/16/32)"},
};

std::string PartitionPlace(char letter, const DriveConfig& config, const Partition& p) {
    std::ostringstream line;
    line << "  " << letter << ": " << (p.scheme == PartitionScheme::Gpt ? "GPT" : "MBR") << " partition " << p.number << " of "
         << TerminalSafe(config.hostPath) << ": ";
    if (p.scheme == PartitionScheme::Gpt) {
        const std::string guid = GuidText(p.typeGuid);
        line << "name \"" << TerminalSafe(p.name) << "\", type ";
        auto known = std::find_if(std::begin(kGptTypes), std::end(kGptTypes), [&](const TypeName& t) { return guid == t.guid; });
        if (known != std::end(kGptTypes)) line << known->name << " (" << guid << ")";
        else line << guid;
    } else {
        char type[8];
        std::snprintf(type, sizeof type, "%02Xh", p.type);
        line << "type " << type;
        auto known =
            std::find_if(std::begin(kMbrTypes), std::end(kMbrTypes), [&](const MbrTypeName& t) { return p.type == t.type; });
        if (known != std::end(kMbrTypes)) line << " (" << known->name << ")";
    }
    line << ", start " << p.FirstLba() << ", " << p.LbaCount() << " sectors of " << p.lbaSize << " bytes ("
         << Size(p.sectorCount * 512) << ")";
    return line.str();
}

}  // namespace

std::string DriveTable(const MachineConfig& config, const DiskDrives& disks) {
    using Row = std::vector<std::string>;
    std::vector<Row> rows{{"Drive", "Kind", "Backing", "Partition", "File system", "Size", "Label", "Access"}};
    std::vector<std::string> places, unserved;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const DriveConfig& drive = config.Drive(letter);
        const std::optional<DiskDrive>& disk = disks[static_cast<std::size_t>(letter - 'A')];
        std::string removable = drive.removable ? "removable " : "";
        Row row{std::string(1, letter) + ":", "", "-", "-", "-", "-", "-", drive.readOnly ? "read-only" : "read-write"};
        switch (drive.kind) {
            case DriveConfig::Kind::None: continue;
            case DriveConfig::Kind::EmptyRemovable:
                row[1] = "removable, no disk";
                row[7] = "-";
                break;
            case DriveConfig::Kind::HostDirectory:
                row[1] = "directory";
                row[2] = TerminalSafe(drive.hostPath);
                row[4] = "host files";
                break;
            case DriveConfig::Kind::Image: {
                row[1] = removable + (IsDevice(drive.hostPath) ? "device" : "image");
                row[2] = TerminalSafe(drive.hostPath);
                if (!disk) break;
                const BlockDevice& device = *disk->device;
                const std::uint64_t bytes = device.SectorCount() * device.SectorSize();
                std::uint64_t offset = 0;
                if (disk->partition) {
                    const Partition& p = *disk->partition;
                    row[3] = (p.scheme == PartitionScheme::Gpt ? "GPT " : "MBR ") + std::to_string(p.number);
                    offset = p.first.value * 512;
                    places.push_back(PartitionPlace(letter, drive, p));
                }
                row[5] = Size(bytes);
                auto probed = ProbeFileSystem(drive.hostPath, offset, bytes);
                if (probed && !probed->label.empty()) row[6] = TerminalSafe(probed->label);
                if (disk->fat) {
                    row[4] = FatName(disk->fat->type);
                } else {
                    row[4] = (probed ? TerminalSafe(probed->type) : std::string("unknown")) + ", sectors only";
                    unserved.push_back("  " + std::string(1, letter) + ": " + TerminalSafe(disk->notFatReason));
                }
                break;
            }
        }
        rows.push_back(row);
    }
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const Row& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
    std::string text;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) line += std::string(widths[i] - Width(row[i]) + 2, ' ');
        }
        text += line + "\n";
    }
    if (!places.empty()) {
        text += "\nPartitions:\n";
        for (const std::string& place : places) text += place + "\n";
    }
    // Why a volume's files are not served, so that the user knows what to mend.
    if (!unserved.empty()) {
        text += "\nSectors only:\n";
        for (const std::string& why : unserved) text += why + "\n";
    }
    return text;
}

}  // namespace ravelton::platform
