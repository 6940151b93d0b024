#include "app/program.h"
#include "sysinfo/probes.h"
#include "ui/numbers.h"

namespace ravelton {

std::string ProbeDosVersion(Program& program) {
    RegisterBlock& regs = program.Regs();
    ProbeResults& results = program.Probes();
    // Every DOS that answers the true-version call has a major version above 0, so a BL still 0
    // afterwards means a DOS before 5.0, which only has the plain version call.
    regs.setBx(0);
    regs.setAx(0x3306);
    program.CallInterrupt(0x21);
    if (regs.bl() == 0) {
        results.dosFlagsKnown = false;
        regs.setAx(0x3000);
        program.CallInterrupt(0x21);
        return DecimalText(regs.al()) + "." + DecimalText(regs.ah());
    }
    results.dosFlagsKnown = true;
    results.dosInRom = (regs.dh() & 0x08) != 0;
    results.dosInHma = (regs.dh() & 0x10) != 0;
    return DecimalText(regs.bl()) + "." + DecimalText(regs.bh());
}

std::string DosLocationText(const ProbeResults& results) {
    if (!results.dosFlagsKnown) return "";
    return std::string("(running from ") + (results.dosInRom ? "ROM" : "RAM") + " in " +
           (results.dosInHma ? "HMA" : "conventional memory") + ")";
}

}  // namespace ravelton
