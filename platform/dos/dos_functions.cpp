#include <cstdio>

#include "platform/bios/bios_services.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/exec_function.h"
#include "platform/dos/file_functions.h"
#include "platform/dos/handle_functions.h"
#include "platform/dos/ioctl.h"
#include "platform/dos/memory_arena.h"
#include "platform/machine/layout.h"
#include "platform/machine/run_end.h"

namespace ravelton::platform {
namespace {

constexpr std::uint16_t kErrorInvalidFunction = 0x01;
constexpr std::uint16_t kErrorInvalidDrive = 0x0F;

bool DriveExists(const DosMachine& pc, int drive) {
    return drive >= 0 && drive < 26 && pc.Config().Drive(static_cast<char>('A' + drive)).kind != DriveConfig::Kind::None;
}

void SelectDisk(DosMachine& pc, Registers& regs) {
    if (DriveExists(pc, regs.dl())) pc.Dos().defaultDrive = regs.dl();
    regs.setAl(pc.Dos().lastDrive);
}

// The last failure's error, class, suggested action and locus. As DOS points ES:DI at the
// volume it wants after an invalid disk change (22h), it points them at who else holds the
// bytes after a write refused as shared (20h): text a program can show.
void ExtendedError(DosMachine& pc, Registers& regs) {
    constexpr auto kSharingViolation = static_cast<std::uint16_t>(DosError::SharingViolation);
    const DosState& dos = pc.Dos();
    regs.ax = dos.lastError;
    regs.setBh(dos.lastError == kSharingViolation ? 0x0A : 0x0D);  // locked, or unknown
    regs.setBl(0x04);                                              // abort
    regs.setCh(0x02);                                              // a block device
    if (dos.lastError != kSharingViolation) return;
    PointAtText(pc, regs, dos.sharedWith);
}

void GetCurrentDirectory(DosMachine& pc, Registers& regs) {
    int drive = regs.dl() == 0 ? pc.Dos().defaultDrive : regs.dl() - 1;
    if (!DriveExists(pc, drive)) {
        regs.FailWith(kErrorInvalidDrive);
        return;
    }
    const std::string& path = pc.Dos().currentDirectory[static_cast<std::size_t>(drive)];
    std::uint32_t at = FarPointer{regs.ds, regs.si}.Linear();
    pc.Mem().WriteBytes(at, path.substr(0, 63));
    pc.Mem().Write8(at + static_cast<std::uint32_t>(std::min<std::size_t>(path.size(), 63)), 0);
    regs.ax = 0x0100;
    regs.Succeed();
}

void GetDate(DosMachine& pc, Registers& regs) {
    DateTime t = pc.ReadDate();
    regs.cx = static_cast<std::uint16_t>(t.year);
    regs.setDh(static_cast<std::uint8_t>(t.month));
    regs.setDl(static_cast<std::uint8_t>(t.day));
    regs.setAl(static_cast<std::uint8_t>(t.weekday));
}

void GetTime(DosMachine& pc, Registers& regs) {
    DateTime t = pc.ReadTime();
    regs.setCh(static_cast<std::uint8_t>(t.hour));
    regs.setCl(static_cast<std::uint8_t>(t.minute));
    regs.setDh(static_cast<std::uint8_t>(t.second));
    regs.setDl(static_cast<std::uint8_t>(t.hundredths));
}

void Allocate(DosMachine& pc, Registers& regs) {
    MemoryArena arena(pc.Mem(), pc.Dos().firstMcb);
    auto result = arena.Allocate(regs.bx, pc.Image().pspSegment);
    if (result) {
        regs.ax = *result;
        regs.Succeed();
    } else {
        regs.bx = result.error().largest;
        regs.FailWith(static_cast<std::uint16_t>(result.error().error));
    }
}

void Release(DosMachine& pc, Registers& regs) {
    MemoryArena arena(pc.Mem(), pc.Dos().firstMcb);
    auto result = arena.Free(regs.es);
    if (!result) regs.FailWith(static_cast<std::uint16_t>(result.error()));
    else regs.Succeed();
}

void Resize(DosMachine& pc, Registers& regs) {
    MemoryArena arena(pc.Mem(), pc.Dos().firstMcb);
    auto result = arena.Resize(regs.es, regs.bx);
    if (!result) {
        regs.bx = result.error().largest;
        regs.FailWith(static_cast<std::uint16_t>(result.error().error));
    } else {
        regs.Succeed();
    }
}

void Terminate(DosMachine& pc, Registers& regs) {
    char line[16];
    std::snprintf(line, sizeof line, "exit %u", regs.al());
    pc.Log().Line(line);
    pc.Front().Tone(0);
    throw ProgramTerminated{regs.al()};
}

int DosVersion(DosMachine& pc) { return pc.Config().dosMajor * 100 + pc.Config().dosMinor; }

void GetVersion(DosMachine& pc, Registers& regs) {
    const MachineConfig& config = pc.Config();
    // From DOS 5 on, AL=01h asks for the version flags in place of the OEM number.
    bool flags = regs.al() == 0x01 && DosVersion(pc) >= 500;
    regs.setAl(static_cast<std::uint8_t>(config.dosMajor));
    regs.setAh(static_cast<std::uint8_t>(config.dosMinor));
    regs.setBh(flags ? (config.dosInRom ? 0x08 : 0x00) : 0xFF);  // FFh: Microsoft's OEM number
    regs.setBl(0);                                               // no user serial number
    regs.cx = 0;
}

struct BreakFunction {
    std::uint8_t number;
    int sinceVersion;  // DOS major * 100 + minor
    void (*run)(DosMachine&, Registers&);
};

// INT 21h AH=33h by its subfunction in AL.
constexpr BreakFunction kBreakFunctions[] = {
    {0x00, 200, [](DosMachine& pc, Registers& regs) { regs.setDl(pc.Dos().breakChecking ? 1 : 0); }},
    {0x01, 200, [](DosMachine& pc, Registers& regs) { pc.Dos().breakChecking = regs.dl() != 0; }},
    {0x05, 400, [](DosMachine& pc, Registers& regs) { regs.setDl(static_cast<std::uint8_t>(pc.Config().bootDrive - 'A' + 1)); }},
    {0x06, 500,
     [](DosMachine& pc, Registers& regs) {
         const MachineConfig& config = pc.Config();
         regs.setBl(static_cast<std::uint8_t>(config.dosMajor));
         regs.setBh(static_cast<std::uint8_t>(config.dosMinor));
         regs.setDl(0);  // revision
         regs.setDh(static_cast<std::uint8_t>((config.dosInRom ? 0x08 : 0) | (config.dosHigh ? 0x10 : 0)));
     }},
};

void BreakAndVersionFlags(DosMachine& pc, Registers& regs) {
    for (const BreakFunction& f : kBreakFunctions) {
        if (f.number == regs.al() && DosVersion(pc) >= f.sinceVersion) {
            f.run(pc, regs);
            return;
        }
    }
    // A subfunction this DOS does not have: AL=FFh, every other register as the caller left it.
    regs.setAl(0xFF);
}

void GetVector(DosMachine& pc, Registers& regs) {
    std::uint32_t at = std::uint32_t{regs.al()} * 4;
    regs.bx = pc.Mem().Read16(at);
    regs.es = pc.Mem().Read16(at + 2);
}

void SetVector(DosMachine& pc, Registers& regs) {
    std::uint32_t at = std::uint32_t{regs.al()} * 4;
    pc.Mem().Write16(at, regs.dx);
    pc.Mem().Write16(at + 2, regs.ds);
}

void DisplayCharacter(DosMachine& pc, Registers& regs) {
    Registers video;
    video.setAh(0x0E);
    video.setAl(regs.dl());
    video.setBl(0x07);
    VideoBios(pc, video);
}

struct DosFunction {
    std::uint8_t number;
    void (*run)(DosMachine&, Registers&);
};

constexpr DosFunction kFunctions[] = {
    {0x02, DisplayCharacter},
    {0x0E, SelectDisk},
    {0x19, [](DosMachine& pc, Registers& regs) { regs.setAl(pc.Dos().defaultDrive); }},
    {0x1A, SetDta},
    {0x25, SetVector},
    {0x2A, GetDate},
    {0x2C, GetTime},
    {0x2F, GetDta},
    {0x30, GetVersion},
    {0x33, BreakAndVersionFlags},
    {0x35, GetVector},
    {0x3B, ChangeDirectory},
    {0x3C, CreateHandle},
    {0x3D, OpenHandle},
    {0x3E, CloseHandle},
    {0x3F, ReadHandle},
    {0x40, WriteHandle},
    {0x41, DeleteFile},
    {0x42, SeekHandle},
    {0x43, FileAttributes},
    {0x44, DeviceIoctl},
    {0x47, GetCurrentDirectory},
    {0x48, Allocate},
    {0x49, Release},
    {0x4A, Resize},
    {0x4B, LoadAndExecute},
    {0x4C, Terminate},
    {0x4D, ChildReturnCode},
    {0x4E, FindFirst},
    {0x4F, FindNext},
    {0x51, [](DosMachine& pc, Registers& regs) { regs.bx = pc.Image().pspSegment; }},
    {0x57, FileDateTime},
    {0x59, ExtendedError},
    {0x5A, CreateTempFile},
    {0x62, [](DosMachine& pc, Registers& regs) { regs.bx = pc.Image().pspSegment; }},
};

}  // namespace

void DosFunctions(DosMachine& pc, Registers& regs) {
    for (const DosFunction& f : kFunctions) {
        if (f.number == regs.ah()) {
            f.run(pc, regs);
            if (regs.carry()) pc.Dos().lastError = regs.ax;
            return;
        }
    }
    // Functions this DOS does not have: the handle-era range reports an invalid function,
    // the old character functions just return AL = 0.
    if (regs.ah() >= 0x38) regs.FailWith(kErrorInvalidFunction);
    else regs.setAl(0);
}

void DosIdle(DosMachine& pc, Registers&) { pc.IdleWaitPoint(); }

}  // namespace ravelton::platform
