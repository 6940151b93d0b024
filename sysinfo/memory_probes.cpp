// The expanded-memory manager and the extended-memory driver.
#include "app/program.h"
#include "sysinfo/probes.h"
#include "ui/numbers.h"

namespace ravelton {
namespace {

struct StatusText {
    std::uint8_t ah;
    const char* text;
};

constexpr StatusText kEmsStatus[] = {
    {0x80, "interal error in EMS software"},
    {0x81, "malfunction in EMS hardware"},
    {0x84, "undefined function"},
};

std::string EmsStatusText(std::uint8_t ah) {
    for (const StatusText& s : kEmsStatus)
        if (s.ah == ah) return s.text;
    return "unknown";
}

}  // namespace

bool ProbeEms(Program& program) {
    RegisterBlock& regs = program.Regs();
    ProbeResults& results = program.Probes();
    regs.setAh(0x42);
    program.CallInterrupt(0x67);
    if (regs.ah() != 0) return false;
    results.emsFreePages = regs.bx();
    results.emsTotalPages = regs.dx();
    regs.setAh(0x46);
    program.CallInterrupt(0x67);
    if (regs.ah() == 0) {
        std::string digits = HexText(regs.al());
        results.emsStatus = "v" + digits.substr(0, 1) + "." + digits.substr(digits.size() - 1);
    } else {
        results.emsStatus = EmsStatusText(regs.ah());
    }
    return true;
}

bool ProbeXms(Program& program) {
    RegisterBlock& regs = program.Regs();
    ProbeResults& results = program.Probes();
    regs.setAx(0x4300);
    program.CallInterrupt(0x2F);
    if (regs.al() != 0x80) return false;
    regs.setAx(0x4310);
    program.CallInterrupt(0x2F);
    const std::uint16_t segment = regs.ES, offset = regs.bx();
    regs.setAh(0x00);
    program.CallFar(segment, offset);
    results.xmsVersion = HexText(regs.ax());
    regs.setAh(0x08);
    program.CallFar(segment, offset);
    results.xmsLargestFree = regs.ax();
    results.xmsTotalFree = regs.dx();
    results.xmsError = regs.bl();
    return true;
}

}  // namespace ravelton
