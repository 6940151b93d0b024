// INT 2Fh: the idle call, the XMS driver's checks and the installation checks of the resident
// DOS extensions the machine has loaded.
#include <algorithm>

#include "platform/dos/dos_services.h"
#include "platform/machine/layout.h"

namespace ravelton::platform {
namespace {

using State = ResidentConfig::State;

// The usual form: AL=FFh installed, AL=01h not installed and not OK to install.
void StandardAnswer(DosMachine&, const ResidentConfig& resident, Registers& regs) {
    regs.setAl(resident.state == State::Installed ? 0xFF : 0x01);
}

// MSCDEX leaves AL alone: it tells how many CD-ROM letters it serves, and the first one.
void CdromAnswer(DosMachine& pc, const ResidentConfig& resident, Registers& regs) {
    if (resident.state != State::Installed) return StandardAnswer(pc, resident, regs);
    int letter = 25;
    while (letter > 0 && pc.Config().drives[static_cast<std::size_t>(letter - 1)].kind == DriveConfig::Kind::None) --letter;
    regs.bx = 1;
    regs.cx = static_cast<std::uint16_t>(std::max(letter, 3));  // after the last drive, D: at the earliest
}

void KeybAnswer(DosMachine&, const ResidentConfig& resident, Registers& regs) {
    regs.setAl(0xFF);
    regs.bx = resident.version;
}

void DoubleSpaceAnswer(DosMachine& pc, const ResidentConfig& resident, Registers& regs) {
    if (regs.bx != 0x0000) return;  // the driver's other functions: none is offered here
    regs.ax = 0x0000;
    regs.bx = 0x444D;  // "DM"
    regs.setCl(static_cast<std::uint8_t>(pc.Config().startDrive - 'A'));
    regs.setCh(1);  // one compressed drive
    regs.dx = resident.version;
}

struct ResidentCheck {
    std::uint16_t ax;
    Resident resident;
    void (*answer)(DosMachine&, const ResidentConfig&, Registers&);
};

constexpr ResidentCheck kChecks[] = {
    {0x0100, Resident::Print, StandardAnswer},   {0x0600, Resident::Assign, StandardAnswer},
    {0x0800, Resident::Driver, StandardAnswer},  {0x1000, Resident::Share, StandardAnswer},
    {0x1100, Resident::Network, StandardAnswer}, {0x1500, Resident::Cdrom, CdromAnswer},
    {0x1A00, Resident::Ansi, StandardAnswer},    {0x4800, Resident::DosKey, StandardAnswer},
    {0xAD80, Resident::Keyb, KeybAnswer},        {0xB000, Resident::Graftabl, StandardAnswer},
    {0xB700, Resident::Append, StandardAnswer},  {0x4A11, Resident::DoubleSpace, DoubleSpaceAnswer},
};

}  // namespace

void Multiplex(DosMachine& pc, Registers& regs) {
    const MachineConfig& config = pc.Config();
    switch (regs.ax) {
        case 0x1680:
            pc.IdleWaitPoint();
            regs.setAl(0x00);  // time slice released
            return;
        case 0x4300:
            if (config.xmsKilobytes > 0) regs.setAl(0x80);
            return;
        case 0x4310:
            if (config.xmsKilobytes > 0) {
                regs.es = layout::kXmsDriverSegment;
                regs.bx = layout::kXmsEntryOffset;
            }
            return;
        default: break;
    }
    for (const ResidentCheck& check : kChecks) {
        if (check.ax != regs.ax) continue;
        const ResidentConfig& resident = config.Tsr(check.resident);
        if (resident.state != State::Absent) check.answer(pc, resident, regs);
        return;
    }
    // Nothing resident answers: registers stay as they were.
}

}  // namespace ravelton::platform
