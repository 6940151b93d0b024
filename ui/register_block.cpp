#include "ui/register_block.h"

#include "platform/pc.h"

namespace ravelton {

namespace {

template <typename Call>
void WithBlockLoaded(platform::Pc& pc, RegisterBlock& block, Call call) {
    platform::ProgramImage image = pc.Image();
    platform::Registers regs;
    regs.ax = block.ax();
    regs.bx = block.bx();
    regs.cx = block.cx();
    regs.dx = block.dx();
    regs.si = static_cast<std::uint16_t>(block.SI);
    regs.di = static_cast<std::uint16_t>(block.DI);
    regs.bp = static_cast<std::uint16_t>(block.BP);
    regs.ds = block.DS;
    regs.es = block.ES;
    regs.ss = image.dataSegment;
    regs.sp = image.stackPointer;
    call(regs);
    block.AX = regs.ax;
    block.BX = regs.bx;
    block.CX = regs.cx;
    block.DX = regs.dx;
    block.SI = regs.si;
    block.DI = regs.di;
    block.BP = regs.bp;
    block.SP = regs.sp;
    block.FLAGS = regs.flags;
    block.DS = regs.ds;
    block.ES = regs.es;
    block.SS = regs.ss;
}

}  // namespace

void CallInterrupt(platform::Pc& pc, RegisterBlock& block, int n) {
    WithBlockLoaded(pc, block, [&](platform::Registers& regs) { pc.Interrupt(static_cast<std::uint8_t>(n & 0xFF), regs); });
}

void CallFar(platform::Pc& pc, RegisterBlock& block, std::uint16_t segment, std::uint16_t offset) {
    WithBlockLoaded(pc, block, [&](platform::Registers& regs) { pc.CallFar({segment, offset}, regs); });
}

platform::Registers Service(platform::Pc& pc, int n, platform::Registers regs) {
    pc.Interrupt(static_cast<std::uint8_t>(n), regs);
    return regs;
}

}  // namespace ravelton
