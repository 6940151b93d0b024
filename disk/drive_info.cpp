#include "disk/drive_info.h"

#include <cstdint>

#include "app/program.h"
#include "disk/disk_errors.h"
#include "disk/drive_kind.h"
#include "disk/sector_access.h"
#include "platform/screen/screen_layer.h"
#include "ui/colours.h"
#include "ui/drawing.h"
#include "ui/numbers.h"

namespace ravelton {
namespace {

constexpr int kLabelX = 8, kValueX = 224, kFirstRowY = 64, kRowStep = 16;
constexpr std::uint32_t kTopBit = 0x80000000u;

std::string Number(std::uint64_t n) { return std::to_string(n); }

}  // namespace

std::vector<std::pair<std::string, std::string>> DriveInfoRows(const BootParameters& boot, const std::string& kind) {
    // 64 bits: 65535 bytes times 2^32 - 1 sectors must neither wrap nor lose digits.
    std::uint64_t capacity = std::uint64_t{boot.bytesPerSector} * boot.TotalSectors();
    return {
        {"Bytes per Sector:", Number(boot.bytesPerSector)},
        {"Total Sectors:", Number(boot.TotalSectors())},
        {"Boot Sectors (reserved):", Number(boot.reservedSectors)},
        {"Hidden Sectors:", Number((boot.hiddenSectors & kTopBit) != 0 ? 0 : boot.hiddenSectors)},
        {"Sectors per Cluster:", Number(boot.sectorsPerCluster)},
        {"Sectors per Track:", Number(boot.sectorsPerTrack)},
        {"FATs:", Number(boot.fats)},
        {"Sectors per FAT:", Number(boot.sectorsPerFat)},
        {"Heads:", Number(boot.heads)},
        {"Max Root Directories:", Number(boot.rootEntries) + " (" + RealText(boot.rootEntries / 16.0) + " sectors)"},
        {"Media Type:", kind},
        {"Space Available:", RealText(static_cast<double>(capacity) / 1024.0) + "K (" + Number(capacity) + ")"},
    };
}

void DriveInfoScreen(Program& program) {
    platform::ScreenLayer& screen = program.Screen();
    screen.ClearDesktop();
    std::string kind = DriveKindText(program);
    if (kind == "removeable" && AskForDisk(program) == 2) {
        screen.ClearDesktop();
        return;
    }
    program.Disk().currentSector = 0;
    ReadSector(program);
    if (program.Regs().carry()) {
        ReportDiskError(program);
        screen.ClearDesktop();
        return;
    }
    std::string letter(1, program.Disk().DriveLetter());
    DrawShadowLabel(screen, 16, 32, "INFO for Drive " + letter);
    int y = kFirstRowY;
    for (const auto& [label, value] : DriveInfoRows(ReadBootParameters(program.Editor().page), kind)) {
        DrawShadowLabel(screen, kLabelX, y, label);
        screen.SetColours(kYellow, kBlack);
        screen.DrawText(kValueX, y, value);
        y += kRowStep;
    }
    WaitKeyOrButtonWithClock(program.Pc());
    screen.ClearDesktop();
}

}  // namespace ravelton
