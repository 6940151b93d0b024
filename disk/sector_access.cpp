#include "disk/sector_access.h"

#include <cstdint>

#include "app/program.h"
#include "ui/data_segment.h"
#include "ui/dos_memory.h"

namespace ravelton {
namespace {

constexpr int kAbsoluteRead = 0x25, kAbsoluteWrite = 0x26;
constexpr std::int32_t kLastClassicDrive = 2;  // A: and B: use the old register form
constexpr std::uint32_t kLargeForm = 0xFFFF;

void CopyPageTo(Program& program, const Page& page) {
    dos::PutBytes(program.Pc(), dos::DataAddress(program.Pc(), data::kSectorBuffer), page);
}

void CopyPageFrom(Program& program, Page& page) {
    dos::GetBytes(program.Pc(), dos::DataAddress(program.Pc(), data::kSectorBuffer), page);
}

// One interrupt call for `count` sectors from `sector` to or from segment:offset; a write's
// buffer already holds what is to be sent.
void TransferAt(Program& program, int interrupt, std::int32_t sector, std::uint16_t count, std::uint16_t segment,
                std::uint16_t offset) {
    RegisterBlock& regs = program.Regs();
    const std::int32_t drive = program.Disk().currentDrive;
    regs.setAl(static_cast<std::uint8_t>(drive - 1));
    if (drive <= kLastClassicDrive) {
        regs.DS = segment;
        regs.setCx(count);
        regs.setDx(static_cast<std::uint32_t>(sector) & 0xFFFF);
        regs.setBx(offset);
    } else {
        regs.DS = dos::DataSegment(program.Pc());
        // The request: the 32-bit sector number, the sector count, the buffer's offset and segment.
        std::uint32_t packet = dos::DataAddress(program.Pc(), data::kSectorRequest);
        auto bits = static_cast<std::uint32_t>(sector);
        dos::PutWord(program.Pc(), packet, static_cast<std::uint16_t>(bits & 0xFFFF));
        dos::PutWord(program.Pc(), packet + 2, static_cast<std::uint16_t>(bits >> 16));
        dos::PutWord(program.Pc(), packet + 4, count);
        dos::PutWord(program.Pc(), packet + 6, offset);
        dos::PutWord(program.Pc(), packet + 8, segment);
        regs.setCx(kLargeForm);
        regs.setBx(data::kSectorRequest);
    }
    program.CallInterrupt(interrupt);
}

// The editors' sector at CurrentSector, through the sector buffer of the data segment.
void Transfer(Program& program, int interrupt, std::uint16_t count = 1) {
    TransferAt(program, interrupt, program.Disk().currentSector, count, dos::DataSegment(program.Pc()), data::kSectorBuffer);
}

}  // namespace

void ReadSectorRun(Program& program, std::int32_t first, std::uint16_t count, std::uint16_t segment) {
    TransferAt(program, kAbsoluteRead, first, count, segment, 0);
}

void ReadSector(Program& program) { ReadSectorInto(program, program.Editor().page); }

void ReadSectorInto(Program& program, Page& into) {
    // The page is refilled with blanks first, so a failed read leaves no old sector behind.
    into.fill(' ');
    CopyPageTo(program, into);
    Transfer(program, kAbsoluteRead);
    CopyPageFrom(program, into);
}

void WriteSector(Program& program) {
    CopyPageTo(program, program.Editor().page);
    Transfer(program, kAbsoluteWrite);
}

void ProbeSectorWrite(Program& program) { Transfer(program, kAbsoluteWrite, 0); }

}  // namespace ravelton
