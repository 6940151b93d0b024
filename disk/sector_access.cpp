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
    dos::PutBytes(program, dos::DataAddress(program, data::kSectorBuffer), page);
}

void CopyPageFrom(Program& program, Page& page) {
    dos::GetBytes(program, dos::DataAddress(program, data::kSectorBuffer), page);
}

// One interrupt call for `count` sectors; the buffer already holds what is to be sent.
void Transfer(Program& program, int interrupt, std::uint16_t count = 1) {
    RegisterBlock& regs = program.Regs();
    const std::int32_t drive = program.Disk().currentDrive;
    const std::int32_t sector = program.Disk().currentSector;
    const std::uint16_t segment = dos::DataSegment(program);
    regs.setAl(static_cast<std::uint8_t>(drive - 1));
    regs.DS = segment;
    if (drive <= kLastClassicDrive) {
        regs.setCx(count);
        regs.setDx(static_cast<std::uint32_t>(sector) & 0xFFFF);
        regs.setBx(data::kSectorBuffer);
    } else {
        // The request: the 32-bit sector number, the sector count, the buffer's offset and segment.
        std::uint32_t packet = dos::DataAddress(program, data::kSectorRequest);
        auto bits = static_cast<std::uint32_t>(sector);
        dos::PutWord(program, packet, static_cast<std::uint16_t>(bits & 0xFFFF));
        dos::PutWord(program, packet + 2, static_cast<std::uint16_t>(bits >> 16));
        dos::PutWord(program, packet + 4, count);
        dos::PutWord(program, packet + 6, data::kSectorBuffer);
        dos::PutWord(program, packet + 8, segment);
        regs.setCx(kLargeForm);
        regs.setBx(data::kSectorRequest);
    }
    program.CallInterrupt(interrupt);
}

}  // namespace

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
