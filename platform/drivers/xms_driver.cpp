// The extended-memory driver, reached by a far call of the entry point INT 2Fh AX=4310h gives.
#include <algorithm>

#include "platform/machine/machine.h"
#include "platform/machine/services.h"

namespace ravelton::platform {
namespace {

constexpr std::uint8_t kNotImplemented = 0x80;
constexpr std::uint8_t kAllAllocated = 0xA0;
constexpr std::uint16_t kDriverRevision = 0x0350;

void GetVersion(Machine& pc, Registers& regs) {
    regs.ax = pc.Config().xmsVersion;
    regs.bx = kDriverRevision;
    regs.dx = 0x0001;  // the high memory area exists
}

void QueryFreeMemory(Machine& pc, Registers& regs) {
    const MachineConfig& config = pc.Config();
    // The 16-bit query cannot tell more than 64 MB less one KB.
    std::uint32_t free = config.xmsKilobytes - std::min(config.xmsInUseKilobytes, config.xmsKilobytes);
    auto kilobytes = static_cast<std::uint16_t>(std::min<std::uint32_t>(free, 0xFFFF));
    regs.ax = kilobytes;  // nothing allocated through the driver: the free memory is one block
    regs.dx = kilobytes;
    regs.setBl(kilobytes == 0 ? kAllAllocated : 0x00);
}

struct XmsFunction {
    std::uint8_t number;
    void (*run)(Machine&, Registers&);
};

constexpr XmsFunction kFunctions[] = {
    {0x00, GetVersion},
    {0x08, QueryFreeMemory},
};

}  // namespace

void XmsDriver(Machine& pc, Registers& regs) {
    if (pc.Config().xmsKilobytes == 0) return;  // no driver: nothing is there to call
    for (const XmsFunction& f : kFunctions) {
        if (f.number == regs.ah()) {
            f.run(pc, regs);
            return;
        }
    }
    regs.ax = 0x0000;  // failed
    regs.setBl(kNotImplemented);
}

}  // namespace ravelton::platform
