#include "platform/bios/bios_services.h"

namespace ravelton::platform {

void PrinterBios(BiosMachine& pc, Registers& regs) {
    // Like the BIOS: a port number past the table, or a port with no address, returns at once.
    if (regs.dx >= 3) return;
    PrinterPort& port = pc.Printer(regs.dx);
    if (!port.Present()) return;
    switch (regs.ah()) {
        case 0x00: regs.setAh(port.SendByte(regs.al())); break;
        case 0x01:
            pc.FinishPrintJob(regs.dx);
            regs.setAh(port.Status());
            break;
        case 0x02: regs.setAh(port.Status()); break;
        default: break;
    }
}

}  // namespace ravelton::platform
