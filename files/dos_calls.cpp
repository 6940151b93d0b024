#include "files/dos_calls.h"

#include "app/program.h"
#include "platform/pc.h"
#include "ui/data_segment.h"

namespace ravelton::dos {
namespace {

std::uint32_t Linear(Program& program, std::uint16_t offset) {
    return (std::uint32_t{program.Pc().Image().dataSegment} << 4) + offset;
}

platform::Registers WithDsDx(Program& program, std::uint8_t function, std::uint16_t offset) {
    platform::Registers regs;
    regs.setAh(function);
    regs.ds = program.Pc().Image().dataSegment;
    regs.dx = offset;
    return regs;
}

DosResult Outcome(const platform::Registers& regs) { return {!regs.carry(), regs.ax}; }

}  // namespace

void PutText(Program& program, std::uint16_t offset, std::string_view text) {
    std::uint32_t at = Linear(program, offset);
    for (std::size_t i = 0; i < text.size(); ++i)
        program.Pc().WriteMemory(at + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(text[i]));
    program.Pc().WriteMemory(at + static_cast<std::uint32_t>(text.size()), 0);
}

std::string GetText(Program& program, std::uint16_t offset, std::size_t limit) {
    std::string text;
    std::uint32_t at = Linear(program, offset);
    for (std::uint32_t i = 0; i < limit; ++i) {
        std::uint8_t c = program.Pc().ReadMemory(at + i);
        if (c == 0) break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

void SetDta(Program& program, std::uint16_t offset) { program.Service(0x21, WithDsDx(program, 0x1A, offset)); }

DosResult FindFirst(Program& program, std::uint16_t patternOffset, std::uint16_t attributes) {
    platform::Registers regs = WithDsDx(program, 0x4E, patternOffset);
    regs.cx = attributes;
    return Outcome(program.Service(0x21, regs));
}

DosResult FindNext(Program& program) {
    platform::Registers regs;
    regs.setAh(0x4F);
    return Outcome(program.Service(0x21, regs));
}

DosResult Open(Program& program, std::uint16_t nameOffset, std::uint8_t access) {
    platform::Registers regs = WithDsDx(program, 0x3D, nameOffset);
    regs.setAl(access);
    return Outcome(program.Service(0x21, regs));
}

DosResult Seek(Program& program, std::uint16_t handle, std::int32_t offset, std::uint8_t whence) {
    platform::Registers regs;
    regs.setAh(0x42);
    regs.setAl(whence);
    regs.bx = handle;
    auto bits = static_cast<std::uint32_t>(offset);
    regs.cx = static_cast<std::uint16_t>(bits >> 16);
    regs.dx = static_cast<std::uint16_t>(bits & 0xFFFF);
    regs = program.Service(0x21, regs);
    if (regs.carry()) return {false, regs.ax};
    return {true, (std::uint32_t{regs.dx} << 16) | regs.ax};
}

DosResult Read(Program& program, std::uint16_t handle, std::uint16_t bufferOffset, std::uint16_t count) {
    platform::Registers regs = WithDsDx(program, 0x3F, bufferOffset);
    regs.bx = handle;
    regs.cx = count;
    return Outcome(program.Service(0x21, regs));
}

DosResult Write(Program& program, std::uint16_t handle, std::uint16_t bufferOffset, std::uint16_t count) {
    platform::Registers regs = WithDsDx(program, 0x40, bufferOffset);
    regs.bx = handle;
    regs.cx = count;
    return Outcome(program.Service(0x21, regs));
}

DosResult Close(Program& program, std::uint16_t handle) {
    platform::Registers regs;
    regs.setAh(0x3E);
    regs.bx = handle;
    return Outcome(program.Service(0x21, regs));
}

void SelectDrive(Program& program, int drive) {
    platform::Registers regs;
    regs.setAh(0x0E);
    regs.setDl(static_cast<std::uint8_t>(drive));
    program.Service(0x21, regs);
}

std::string CurrentDirectory(Program& program) {
    platform::Registers regs;
    regs.setAh(0x47);
    regs.setDl(0);
    regs.ds = program.Pc().Image().dataSegment;
    regs.si = data::kPathBuffer;
    regs = program.Service(0x21, regs);
    if (regs.carry()) return {};
    return GetText(program, data::kPathBuffer, 64);
}

}  // namespace ravelton::dos
