#include "platform/machine/bda_values.h"

namespace ravelton::platform {

std::uint16_t EquipmentWord(const MachineConfig& config) {
    int floppies = 0;
    for (char letter : {'A', 'B'})
        if (config.Drive(letter).kind != DriveConfig::Kind::None) ++floppies;
    std::uint16_t word = 0;
    if (floppies > 0) word |= 0x0001 | static_cast<std::uint16_t>((floppies - 1) << 6);
    word |= 0x0002;  // coprocessor
    // Initial video mode: 80x25 colour, or 00b (EGA/VGA with its own BIOS) as those boards report.
    word |= config.video == VideoAdapter::Cga ? 0x0020 : 0x0000;
    word |= 2 << 9;   // two serial ports
    int printers = 0;
    for (const PrinterConfig& p : config.printers) printers += p.kind != PrinterConfig::Kind::Absent ? 1 : 0;
    word |= static_cast<std::uint16_t>(printers << 14);
    if (config.mouseButtons > 0) word |= 0x0004;  // pointing device (PS/2 BIOSes set it)
    return word;
}

}  // namespace ravelton::platform
