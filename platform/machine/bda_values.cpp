#include "platform/machine/bda_values.h"

namespace ravelton::platform {

std::uint16_t EquipmentWord(const MachineConfig& config) {
    int floppies = 0;
    for (char letter : {'A', 'B'})
        if (config.Drive(letter).kind != DriveConfig::Kind::None) ++floppies;
    std::uint16_t word = 0;
    if (floppies > 0) word |= 0x0001 | static_cast<std::uint16_t>((floppies - 1) << 6);
    if (config.coprocessor != Coprocessor::None) word |= 0x0002;
    // Only a PS/2 BIOS knows of a pointing device of its own; other mice hang off a card or a port.
    if (config.mouseButtons > 0 && config.mouseType == MouseType::Ps2) word |= 0x0004;
    // Initial video mode: 80x25 colour, or 00b (EGA/VGA with its own BIOS) as those boards report.
    word |= config.video == VideoAdapter::Cga ? 0x0020 : 0x0000;
    word |= static_cast<std::uint16_t>((config.serialPorts & 7) << 9);
    if (config.gamePort) word |= 0x1000;
    int printers = 0;
    for (const PrinterConfig& p : config.printers) printers += p.kind != PrinterConfig::Kind::Absent ? 1 : 0;
    word |= static_cast<std::uint16_t>(printers << 14);
    return word;
}

}  // namespace ravelton::platform
