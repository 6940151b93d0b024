#include "ui/register_block.h"

#include "platform/pc.h"

namespace ravelton {

void CallInterrupt(platform::Pc& pc, RegisterBlock& block, int n) {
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
    pc.Interrupt(static_cast<std::uint8_t>(n & 0xFF), regs);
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

}  // namespace ravelton
