#include "editors/sector_editor.h"

#include <algorithm>
#include <limits>
#include <string>

#include "app/program.h"
#include "disk/disk_errors.h"
#include "disk/drive_kind.h"
#include "disk/drive_selector.h"
#include "disk/sector_access.h"
#include "hexedit/editing.h"
#include "hexedit/editor_kind.h"
#include "hexedit/editor_window.h"
#include "platform/pc.h"
#include "platform/screen/screen_layer.h"
#include "ui/check_range.h"
#include "ui/dos_memory.h"
#include "ui/numbers.h"

namespace ravelton {

VolumeLayout::VolumeLayout(const BootParameters& boot) {
    // The sector number is a signed 32-bit value; a volume claiming more sectors is browsed
    // up to the largest one it can name instead of turning negative.
    totalSectors =
        static_cast<std::int32_t>(std::min<std::uint32_t>(boot.TotalSectors(), std::numeric_limits<std::int32_t>::max()));
    reservedSectors = boot.reservedSectors;
    rootStart = reservedSectors + std::int32_t{boot.fats} * boot.sectorsPerFat;
    dataStart = rootStart + boot.rootEntries / 16;
}

std::string VolumeLayout::RegionLabel(std::int32_t sector) const {
    if (sector < reservedSectors) return "(Boot)";
    if (sector < rootStart) return "(FAT)";
    if (sector < dataStart) return "(Root)";
    return "(Data)";
}

namespace {

constexpr int kSelectorX = 260, kSelectorY = 32;

class SectorEditorKind final : public EditorKind {
public:
    std::string_view Title() const override { return "Sector Editor"; }

    bool Open(Program& program) override {
        platform::ScreenLayer& screen = program.Screen();
        // The dump counts bytes within the sector, whatever page another editor left behind.
        program.Editor().pageOffset = 0;
        if (DriveSelector(program, kSelectorX, kSelectorY, SelectorMode::Pick).empty()) {
            screen.ClearDesktop();
            return false;
        }
        if (DriveKindText(program) == "removeable" && AskForDisk(program) == 2) {
            screen.ClearDesktop();
            return false;
        }
        program.Disk().currentSector = 0;
        ReadSector(program);
        if (program.Regs().carry()) {
            ReportDiskError(program);
            screen.ClearDesktop();
            return false;
        }
        alreadyRead_ = true;
        readFrom_ = program.Editor().page;
        layout_ = VolumeLayout(ReadBootParameters(program.Editor().page));
        return true;
    }

    EditorResult<> RefillPage(Program& program) override {
        std::int32_t& sector = program.Disk().currentSector;
        sector = std::max(std::min(sector, layout_.totalSectors - 1), 0);
        DrawStatusText(program, "    Drive " + Letter(program) + "/Sector #" + DecimalText(sector) + " " +
                                    layout_.RegionLabel(sector) + "    ");
        if (alreadyRead_) {
            alreadyRead_ = false;
        } else {
            ReadSector(program);
            if (program.Regs().carry()) {
                ReportDiskError(program);
                ended_ = true;
                return {};
            }
            readFrom_ = program.Editor().page;
        }
        DrawDump(program);
        return {};
    }

    bool Move(Program& program, EditorCommand command) override {
        struct Step {
            EditorCommand command;
            std::int32_t delta;
        };
        static constexpr Step kSteps[] = {
            {EditorCommand::RowUp, -1},    {EditorCommand::RowDown, 1},   {EditorCommand::StepUp, -10},
            {EditorCommand::StepDown, 10}, {EditorCommand::PageUp, -100}, {EditorCommand::PageDown, 100},
        };
        std::int32_t& sector = program.Disk().currentSector;
        if (command == EditorCommand::Home) sector = 0;
        if (command == EditorCommand::End) sector = layout_.totalSectors;
        for (const Step& s : kSteps) {
            if (s.command != command) continue;
            // Past either end goes to the other end's first or last sector, never beeping.
            std::int64_t next = std::int64_t{sector} + s.delta;
            if (next >= layout_.totalSectors) next = 0;
            else if (next < 0) next = layout_.totalSectors - 1;
            sector = static_cast<std::int32_t>(next);
        }
        return false;
    }

    void Goto(Program& program) override {
        std::string answer = InfoAreaEntry(program, "Goto Sector:", window::kX1 + 486, 6, InputFilter::Hex);
        if (CheckRange(program.Ui(), answer, 0, layout_.totalSectors - 1))
            program.Disk().currentSector = TruncToInt32(TextValue(answer));
    }

    // A write of no sectors: the drive answers its write protection with nothing written.
    EditorResult<bool> CanWrite(Program& program) override {
        ProbeSectorWrite(program);
        if (!program.Regs().carry()) return true;
        ReportDiskError(program);
        return false;
    }

    std::string WriteQuestion(Program& program) override {
        return "||Write Sector " + DecimalText(program.Disk().currentSector) + " ... |Be Careful! This is permanent.";
    }

    // One extra read of the sector, into a page of its own.
    EditorResult<DiskCheck> CheckDisk(Program& program) override {
        Page now;
        ReadSectorInto(program, now);
        if (program.Regs().carry()) {
            ReportDiskError(program);
            return DiskCheck::Failed;
        }
        return now == readFrom_ ? DiskCheck::Unchanged : DiskCheck::Changed;
    }

    EditorResult<> Store(Program& program) override {
        WriteSector(program);
        // Cleared even when the write failed: the user has been told and decides anew.
        program.Editor().modifiedFlag = false;
        if (program.Regs().carry()) ReportDiskError(program);
        else readFrom_ = program.Editor().page;
        return {};
    }

    bool BeepWhenWriteRefused() const override { return true; }
    std::string PrintTitle(Program& program) override {
        return "Drive " + Letter(program) + "/Sector #" + DecimalText(program.Disk().currentSector);
    }
    PrintKind Printing() const override { return PrintKind::Sector; }
    std::string PrintDetail(Program& program) override { return layout_.RegionLabel(program.Disk().currentSector); }

    bool Ended() const override { return ended_; }

    std::uint64_t FindLength(Program&) override { return std::uint64_t(std::max(layout_.totalSectors, 0)) * kSectorBytes; }
    std::uint64_t PageStart(Program& program) override {
        return std::uint64_t(std::max(program.Disk().currentSector, 0)) * kSectorBytes;
    }
    EditorResult<FindRead> ReadForFind(Program& program, std::uint64_t at, std::uint16_t segment,
                                       std::span<std::uint8_t> into) override {
        const auto first = static_cast<std::int32_t>(at / kSectorBytes);
        const std::size_t skip = at % kSectorBytes;
        auto count = static_cast<std::uint16_t>((skip + into.size() + kSectorBytes - 1) / kSectorBytes);
        ReadSectorRun(program, first, count, segment);
        if (program.Regs().carry()) {
            // Somewhere in the run a sector cannot be read: the first one alone tells whether it
            // is this one; the next read begins after it.
            ReadSectorRun(program, first, 1, segment);
            if (program.Regs().carry()) return FindRead{0, 1};
            into = into.first(std::min(into.size(), kSectorBytes - skip));
        }
        program.Pc().ReadMemoryRun(dos::Linear(segment, static_cast<std::uint16_t>(skip)), into);
        return FindRead{into.size(), 0};
    }
    void MoveTo(Program& program, std::uint64_t at) override {
        program.Disk().currentSector = static_cast<std::int32_t>(at / kSectorBytes);
    }
    std::uint64_t FoundPosition(std::uint64_t at) const override { return at % kSectorBytes; }

private:
    static std::string Letter(Program& program) { return std::string(1, program.Disk().DriveLetter()); }

    VolumeLayout layout_{BootParameters{}};
    Page readFrom_{};  // the sector as the page was filled from it, or as it was last written
    bool alreadyRead_ = false;
    bool ended_ = false;
};

}  // namespace

void SectorEditor(Program& program) {
    SectorEditorKind kind;
    (void)RunEditor(program, kind);  // a sector that fails has been reported, and ended the editor
}

}  // namespace ravelton
