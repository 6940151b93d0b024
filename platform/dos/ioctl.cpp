#include "platform/dos/ioctl.h"

#include "platform/dos/dos_services.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/handle_table.h"
#include "platform/machine/layout.h"
#include "platform/storage/dos_error.h"
#include "platform/storage/open_file.h"

namespace ravelton::platform {
namespace {

void Fail(Registers& regs, DosError error) { regs.FailWith(static_cast<std::uint16_t>(error)); }

// AL=08h: BL = drive (0 = default, 1 = A:); AX = 0 removable, 1 fixed.
void RemovableMedia(DosMachine& pc, Registers& regs) {
    int drive = regs.bl() == 0 ? pc.Dos().defaultDrive : regs.bl() - 1;
    if (drive >= 26) return Fail(regs, DosError::InvalidDrive);
    const DriveConfig& config = pc.Config().Drive(static_cast<char>('A' + drive));
    if (config.kind == DriveConfig::Kind::None) return Fail(regs, DosError::InvalidDrive);
    // A host directory answers as a network drive does: the call is not for it.
    if (config.kind == DriveConfig::Kind::HostDirectory) return Fail(regs, DosError::InvalidFunction);
    regs.ax = config.removable ? 0 : 1;
    regs.Succeed();
}

// AL=F0h, this machine's own: BX = handle, CX = bytes from its position. AX = 1 and ES:DI at
// the path of another file or directory that holds some of them too (a damaged volume), else
// AX = 0. Another DOS fails it as an invalid function, and a reader then shows nothing.
void OtherHolderAhead(DosMachine& pc, Registers& regs) {
    OpenFile* file = pc.Handles().Find(regs.bx);
    if (!file) return Fail(regs, DosError::InvalidHandle);
    auto holder = file->OtherHolderAhead(regs.cx);
    if (!holder) return Fail(regs, holder.error());
    const std::string& path = *holder;
    regs.ax = path.empty() ? 0 : 1;
    if (!path.empty()) PointAtText(pc, regs, path);
    regs.Succeed();
}

struct Subfunction {
    std::uint8_t number;
    void (*run)(DosMachine&, Registers&);
};

constexpr Subfunction kSubfunctions[] = {
    {0x08, RemovableMedia},
    {0xF0, OtherHolderAhead},
};

}  // namespace

void PointAtText(DosMachine& pc, Registers& regs, const std::string& text) {
    constexpr std::uint16_t kTextOffset = 0x0400;
    constexpr std::size_t kLongestText = 127;
    std::string stored = text.substr(0, kLongestText);
    stored.push_back('\0');
    pc.Mem().WriteBytes(FarPointer{layout::kDosSegment, kTextOffset}.Linear(), stored);
    regs.es = layout::kDosSegment;
    regs.di = kTextOffset;
}

void DeviceIoctl(DosMachine& pc, Registers& regs) {
    for (const Subfunction& f : kSubfunctions)
        if (f.number == regs.al()) return f.run(pc, regs);
    Fail(regs, DosError::InvalidFunction);
}

}  // namespace ravelton::platform
