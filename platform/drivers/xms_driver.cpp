// The extended-memory driver, reached by a far call of the entry point INT 2Fh AX=4310h gives.
#include <algorithm>

#include "platform/drivers/driver_services.h"

namespace ravelton::platform {
namespace {

constexpr std::uint8_t kNotImplemented = 0x80;
constexpr std::uint8_t kAllAllocated = 0xA0;
constexpr std::uint16_t kDriverRevision = 0x0350;

void GetVersion(const MachineConfig& config, Registers& regs) {
    regs.ax = config.xmsVersion;
    regs.bx = kDriverRevision;
    regs.dx = 0x0001;  // the high memory area exists
}

void QueryFreeMemory(const MachineConfig& config, Registers& regs) {
    // The 16-bit query cannot tell more than 64 MB less one KB.
    std::uint32_t free = config.xmsKilobytes - std::min(config.xmsInUseKilobytes, config.xmsKilobytes);
    auto kilobytes = static_cast<std::uint16_t>(std::min<std::uint32_t>(free, 0xFFFF));
    regs.ax = kilobytes;  // nothing allocated through the driver: the free memory is one block
    regs.dx = kilobytes;
    regs.setBl(kilobytes == 0 ? kAllAllocated : 0x00);
}

struct XmsFunction {
    std::uint8_t number;
    void (*run)(const MachineConfig&, Registers&);
};

constexpr XmsFunction kFunctions[] = {
    {0x00, GetVersion},
    {0x08, QueryFreeMemory},
};

}  // namespace

void XmsDriver(const MachineConfig& config, Registers& regs) {
    if (config.xmsKilobytes == 0) return;  // no driver: nothing is there to call
    for (const XmsFunction& f : kFunctions) {
        if (f.number == regs.ah()) {
            f.run(config, regs);
            return;
        }
    }
    regs.ax = 0x0000;  // failed
    regs.setBl(kNotImplemented);
}

}  // namespace ravelton::platform
