#include "platform/bios/bios_services.h"
#include "platform/devices/pc_keys.h"

namespace ravelton::platform {
namespace {

// The next key for the given function family: the non-extended functions translate grey keys
// and drop keystrokes that only an enhanced keyboard has, as the BIOS does.
std::optional<std::uint16_t> NextKey(BiosMachine& pc, bool extended, bool remove) {
    Keyboard& keys = pc.Keys();
    while (auto word = keys.Peek()) {
        std::optional<std::uint16_t> shown = extended ? word : CompatibleKeyWord(*word);
        if (!shown) {
            keys.Pop();
            pc.KeyConsumed();
            continue;
        }
        if (remove) {
            keys.Pop();
            pc.KeyConsumed();
        }
        return shown;
    }
    return std::nullopt;
}

}  // namespace

void KeyboardBios(BiosMachine& pc, Registers& regs) {
    const std::uint8_t function = regs.ah();
    const bool extended = function >= 0x10;
    switch (function) {
        case 0x00:
        case 0x10:
            for (;;) {
                if (auto word = NextKey(pc, extended, true)) {
                    regs.ax = *word;
                    return;
                }
                pc.WaitPoint();
            }
        case 0x01:
        case 0x11: {
            auto word = NextKey(pc, extended, false);
            if (!word) {
                pc.WaitPoint();
                word = NextKey(pc, extended, false);
            }
            regs.setZero(!word);
            if (word) regs.ax = *word;
            return;
        }
        case 0x02: regs.setAl(pc.Keys().ShiftFlags()); return;
        case 0x12:
            regs.setAl(pc.Keys().ShiftFlags());
            regs.setAh(0);
            return;
        default: return;
    }
}

}  // namespace ravelton::platform
