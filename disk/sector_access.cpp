#include "disk/sector_access.h"

#include <cstdint>

#include "app/program.h"
#include "platform/pc.h"
#include "ui/data_segment.h"

namespace ravelton {
namespace {

constexpr int kAbsoluteRead = 0x25, kAbsoluteWrite = 0x26;
constexpr std::int32_t kLastClassicDrive = 2;  // A: and B: use the old register form
constexpr std::uint32_t kLargeForm = 0xFFFF;

std::uint32_t Linear(Program& program, std::uint16_t offset) {
    return (std::uint32_t{program.Pc().Image().dataSegment} << 4) + offset;
}

void PutLe(Program& program, std::uint32_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        program.Pc().WriteMemory(at + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(value >> (8 * i)));
}

void CopyPageTo(Program& program) {
    std::uint32_t at = Linear(program, data::kSectorBuffer);
    const auto& page = program.Editor().page;
    for (std::size_t i = 0; i < page.size(); ++i) program.Pc().WriteMemory(at + static_cast<std::uint32_t>(i), page[i]);
}

void CopyPageFrom(Program& program) {
    std::uint32_t at = Linear(program, data::kSectorBuffer);
    auto& page = program.Editor().page;
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = program.Pc().ReadMemory(at + static_cast<std::uint32_t>(i));
}

// One interrupt call for one sector; the buffer already holds what is to be sent.
void Transfer(Program& program, int interrupt) {
    RegisterBlock& regs = program.Registers();
    const std::int32_t drive = program.Disk().currentDrive;
    const std::int32_t sector = program.Disk().currentSector;
    const std::uint16_t segment = program.Pc().Image().dataSegment;
    regs.setAl(static_cast<std::uint8_t>(drive - 1));
    regs.DS = segment;
    if (drive <= kLastClassicDrive) {
        regs.setCx(1);
        regs.setDx(static_cast<std::uint32_t>(sector) & 0xFFFF);
        regs.setBx(data::kSectorBuffer);
    } else {
        std::uint32_t packet = Linear(program, data::kSectorRequest);
        PutLe(program, packet, static_cast<std::uint32_t>(sector), 4);
        PutLe(program, packet + 4, 1, 2);
        PutLe(program, packet + 6, data::kSectorBuffer, 2);
        PutLe(program, packet + 8, segment, 2);
        regs.setCx(kLargeForm);
        regs.setBx(data::kSectorRequest);
    }
    program.CallInterrupt(interrupt);
}

}  // namespace

void ReadSector(Program& program) {
    // The page is refilled with blanks first, so a failed read leaves no old sector behind.
    program.Editor().page.fill(' ');
    CopyPageTo(program);
    Transfer(program, kAbsoluteRead);
    CopyPageFrom(program);
}

void WriteSector(Program& program) {
    CopyPageTo(program);
    Transfer(program, kAbsoluteWrite);
}

}  // namespace ravelton
