#include "ui/dos_calls.h"

#include "platform/pc.h"
#include "ui/data_segment.h"
#include "ui/dos_memory.h"
#include "ui/register_block.h"

namespace ravelton::dos {
namespace {

// The longest DOS path this machine's DOS points ES:DI at for who else holds bytes.
constexpr std::size_t kLongestHolderPath = 128;

platform::Registers WithDsDx(platform::Pc& pc, std::uint8_t function, std::uint16_t offset) {
    platform::Registers regs;
    regs.setAh(function);
    regs.ds = DataSegment(pc);
    regs.dx = offset;
    return regs;
}

DosResult Outcome(const platform::Registers& regs) { return {!regs.carry(), regs.ax}; }

}  // namespace

void SetDta(platform::Pc& pc, std::uint16_t offset) { Service(pc, 0x21, WithDsDx(pc, 0x1A, offset)); }

DosResult FindFirst(platform::Pc& pc, std::uint16_t patternOffset, std::uint16_t attributes) {
    platform::Registers regs = WithDsDx(pc, 0x4E, patternOffset);
    regs.cx = attributes;
    return Outcome(Service(pc, 0x21, regs));
}

DosResult FindNext(platform::Pc& pc) {
    platform::Registers regs;
    regs.setAh(0x4F);
    return Outcome(Service(pc, 0x21, regs));
}

DosResult Open(platform::Pc& pc, std::uint16_t nameOffset, std::uint8_t access) {
    platform::Registers regs = WithDsDx(pc, 0x3D, nameOffset);
    regs.setAl(access);
    return Outcome(Service(pc, 0x21, regs));
}

DosResult Seek(platform::Pc& pc, std::uint16_t handle, std::int32_t offset, std::uint8_t whence) {
    platform::Registers regs;
    regs.setAh(0x42);
    regs.setAl(whence);
    regs.bx = handle;
    auto bits = static_cast<std::uint32_t>(offset);
    regs.cx = static_cast<std::uint16_t>(bits >> 16);
    regs.dx = static_cast<std::uint16_t>(bits & 0xFFFF);
    regs = Service(pc, 0x21, regs);
    if (regs.carry()) return {false, regs.ax};
    return {true, (std::uint32_t{regs.dx} << 16) | regs.ax};
}

DosResult Read(platform::Pc& pc, std::uint16_t handle, std::uint16_t bufferOffset, std::uint16_t count) {
    platform::Registers regs = WithDsDx(pc, 0x3F, bufferOffset);
    regs.bx = handle;
    regs.cx = count;
    return Outcome(Service(pc, 0x21, regs));
}

std::string OtherHolderAhead(platform::Pc& pc, std::uint16_t handle, std::uint16_t count) {
    platform::Registers regs;
    regs.setAh(0x44);
    regs.setAl(0xF0);
    regs.bx = handle;
    regs.cx = count;
    regs = Service(pc, 0x21, regs);
    if (regs.carry() || regs.ax != 1) return {};
    return GetText(pc, Linear(regs.es, regs.di), kLongestHolderPath);
}

std::string SharedWith(platform::Pc& pc) {
    platform::Registers regs;
    regs.setAh(0x59);
    regs = Service(pc, 0x21, regs);
    return GetText(pc, Linear(regs.es, regs.di), kLongestHolderPath);
}

DosResult ReadFar(platform::Pc& pc, std::uint16_t handle, std::uint16_t segment, std::uint16_t count) {
    platform::Registers regs;
    regs.setAh(0x3F);
    regs.ds = segment;
    regs.dx = 0;
    regs.bx = handle;
    regs.cx = count;
    return Outcome(Service(pc, 0x21, regs));
}

DosResult Allocate(platform::Pc& pc, std::uint16_t paragraphs) {
    platform::Registers regs;
    regs.setAh(0x48);
    regs.bx = paragraphs;
    return Outcome(Service(pc, 0x21, regs));
}

DosResult Free(platform::Pc& pc, std::uint16_t segment) {
    platform::Registers regs;
    regs.setAh(0x49);
    regs.es = segment;
    return Outcome(Service(pc, 0x21, regs));
}

DosResult Write(platform::Pc& pc, std::uint16_t handle, std::uint16_t bufferOffset, std::uint16_t count) {
    platform::Registers regs = WithDsDx(pc, 0x40, bufferOffset);
    regs.bx = handle;
    regs.cx = count;
    return Outcome(Service(pc, 0x21, regs));
}

DosResult Close(platform::Pc& pc, std::uint16_t handle) {
    platform::Registers regs;
    regs.setAh(0x3E);
    regs.bx = handle;
    return Outcome(Service(pc, 0x21, regs));
}

void SelectDrive(platform::Pc& pc, int drive) {
    platform::Registers regs;
    regs.setAh(0x0E);
    regs.setDl(static_cast<std::uint8_t>(drive));
    Service(pc, 0x21, regs);
}

std::string CurrentDirectory(platform::Pc& pc) {
    platform::Registers regs;
    regs.setAh(0x47);
    regs.setDl(0);
    regs.ds = DataSegment(pc);
    regs.si = data::kPathBuffer;
    Service(pc, 0x21, regs);
    // DL = 0 asks for the default drive, which DOS only ever sets to a drive that exists.
    return GetText(pc, DataAddress(pc, data::kPathBuffer), 64);
}

std::string CurrentPath(platform::Pc& pc, char letter) {
    std::string path = std::string(1, letter) + ":\\" + CurrentDirectory(pc);
    if (path.back() != '\\') path += '\\';
    return path;
}

}  // namespace ravelton::dos
