// Installation checks of the resident DOS extensions on the multiplex interrupt.
#include "sysinfo/resident_probes.h"

#include "app/program.h"
#include "ui/numbers.h"

namespace ravelton {
namespace {

struct CheckAnswer {
    std::uint8_t al;
    const char* text;
};

constexpr CheckAnswer kAnswers[] = {
    {0x00, "OK to install"},
    {0x01, "not OK to install"},
    {0xFF, "installed"},
};

// Asks AX = function with the other registers as they stand; returns AL.
std::uint8_t Check(Program& program, std::uint16_t function) {
    program.Regs().setAx(function);
    program.CallInterrupt(0x2F);
    return program.Regs().al();
}

}  // namespace

std::string MultiplexCheck(Program& program, int id) {
    std::uint8_t al = Check(program, static_cast<std::uint16_t>((id & 0xFF) << 8));
    for (const CheckAnswer& a : kAnswers)
        if (a.al == al) return a.text;
    // An answer no extension should give: shown as it came, so the user can look it up.
    return "unknown (AL=" + HexText(al, 2) + "h)";
}

std::string ProbeCdrom(Program& program) {
    program.Regs().setBx(0);
    std::string text = MultiplexCheck(program, 0x15);
    return program.Regs().bx() != 0 ? "installed" : text;
}

bool ProbeDosKey(Program& program) { return Check(program, 0x4800) != 0; }

bool ProbeGraftabl(Program& program) { return Check(program, 0xB000) == 0xFF; }

bool ProbeAppend(Program& program) { return Check(program, 0xB700) != 0; }

std::string ProbeKeyb(Program& program) {
    RegisterBlock& regs = program.Regs();
    regs.setBx(0x0000);
    Check(program, 0xAD80);
    if (regs.bh() == 0) return "not installed";
    return "v" + DecimalText(regs.bh()) + "." + DecimalText(regs.bl());
}

std::string ProbeDoubleSpace(Program& program, std::string_view dosVersion) {
    if (TextValue(dosVersion) < 6) return "n/a";
    RegisterBlock& regs = program.Regs();
    regs.setBx(0x0000);
    Check(program, 0x4A11);
    if (regs.ax() == 0) return "v" + DecimalText(regs.dx());
    return "not used";
}

}  // namespace ravelton
