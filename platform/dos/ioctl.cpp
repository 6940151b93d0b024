#include "platform/dos/ioctl.h"

#include "platform/storage/dos_error.h"
#include "platform/dos/dos_state.h"
#include "platform/machine/machine.h"

namespace ravelton::platform {
namespace {

void Fail(Registers& regs, DosError error) { regs.FailWith(static_cast<std::uint16_t>(error)); }

// AL=08h: BL = drive (0 = default, 1 = A:); AX = 0 removable, 1 fixed.
void RemovableMedia(Machine& pc, Registers& regs) {
    int drive = regs.bl() == 0 ? pc.Dos().defaultDrive : regs.bl() - 1;
    if (drive >= 26) return Fail(regs, DosError::InvalidDrive);
    const DriveConfig& config = pc.Config().Drive(static_cast<char>('A' + drive));
    if (config.kind == DriveConfig::Kind::None) return Fail(regs, DosError::InvalidDrive);
    // A host directory answers as a network drive does: the call is not for it.
    if (config.kind == DriveConfig::Kind::HostDirectory) return Fail(regs, DosError::InvalidFunction);
    regs.ax = config.removable ? 0 : 1;
    regs.Succeed();
}

struct Subfunction {
    std::uint8_t number;
    void (*run)(Machine&, Registers&);
};

constexpr Subfunction kSubfunctions[] = {
    {0x08, RemovableMedia},
};

}  // namespace

void DeviceIoctl(Machine& pc, Registers& regs) {
    for (const Subfunction& f : kSubfunctions)
        if (f.number == regs.al()) return f.run(pc, regs);
    Fail(regs, DosError::InvalidFunction);
}

}  // namespace ravelton::platform
