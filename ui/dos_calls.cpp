#include "ui/dos_calls.h"

#include "app/program.h"
#include "ui/data_segment.h"
#include "ui/dos_memory.h"

namespace ravelton::dos {
namespace {

platform::Registers WithDsDx(Program& program, std::uint8_t function, std::uint16_t offset) {
    platform::Registers regs;
    regs.setAh(function);
    regs.ds = DataSegment(program);
    regs.dx = offset;
    return regs;
}

DosResult Outcome(const platform::Registers& regs) { return {!regs.carry(), regs.ax}; }

}  // namespace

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

std::string OtherHolderAhead(Program& program, std::uint16_t handle, std::uint16_t count) {
    constexpr std::size_t kLongestPath = 128;
    platform::Registers regs;
    regs.setAh(0x44);
    regs.setAl(0xF0);
    regs.bx = handle;
    regs.cx = count;
    regs = program.Service(0x21, regs);
    if (regs.carry() || regs.ax != 1) return {};
    return GetText(program, Linear(regs.es, regs.di), kLongestPath);
}

DosResult ReadFar(Program& program, std::uint16_t handle, std::uint16_t segment, std::uint16_t count) {
    platform::Registers regs;
    regs.setAh(0x3F);
    regs.ds = segment;
    regs.dx = 0;
    regs.bx = handle;
    regs.cx = count;
    return Outcome(program.Service(0x21, regs));
}

DosResult Allocate(Program& program, std::uint16_t paragraphs) {
    platform::Registers regs;
    regs.setAh(0x48);
    regs.bx = paragraphs;
    return Outcome(program.Service(0x21, regs));
}

DosResult Free(Program& program, std::uint16_t segment) {
    platform::Registers regs;
    regs.setAh(0x49);
    regs.es = segment;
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
    regs.ds = DataSegment(program);
    regs.si = data::kPathBuffer;
    program.Service(0x21, regs);
    // DL = 0 asks for the default drive, which DOS only ever sets to a drive that exists.
    return GetText(program, DataAddress(program, data::kPathBuffer), 64);
}

std::string CurrentPath(Program& program, char letter) {
    std::string path = std::string(1, letter) + ":\\" + CurrentDirectory(program);
    if (path.back() != '\\') path += '\\';
    return path;
}

}  // namespace ravelton::dos
