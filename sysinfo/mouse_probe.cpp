#include "app/program.h"
#include "sysinfo/probes.h"
#include "ui/numbers.h"

namespace ravelton {
namespace {

constexpr const char* kMouseTypes[] = {"bus", "serial", "InPort", "PS/2", "HP"};  // CH = 1..5

}  // namespace

void ProbeMouseType(Program& program) {
    RegisterBlock& regs = program.Regs();
    ProbeResults& results = program.Probes();
    regs.setAx(0x0024);
    program.CallInterrupt(0x33);
    // The driver gives its version in BCD (8.26 as BH=08h, BL=26h): shown as hex digits it
    // reads as the version it is.
    results.mouseVersion = "[v" + HexText(regs.bh()) + "." + HexText(regs.bl(), 2) + "]";
    std::uint8_t type = regs.ch();
    results.mouseType = type >= 1 && type <= 5 ? kMouseTypes[type - 1] : "unknown type " + DecimalText(type);
    std::uint8_t irq = regs.cl();
    results.mouseIrq = std::string("IRQ:") + (irq == 0 ? "PS/2 system" : irq == 1 ? "n/a" : DecimalText(irq));
}

}  // namespace ravelton
