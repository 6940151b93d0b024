#include "platform/devices/pc_keys.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace ravelton::platform {
namespace {

constexpr std::uint16_t kNone = 0xFFFF;  // no key word has it, so it marks "stores nothing"

enum class Lock : std::uint8_t { None, Caps, Num };

// One key's words: plain, with Shift, with Ctrl, with Alt. The lock swaps plain and Shift.
struct KeyRow {
    PcKey key;
    std::uint16_t plain, shift, ctrl, alt;
    Lock lock = Lock::None;
};

constexpr KeyRow Silent(PcKey key) { return {key, kNone, kNone, kNone, kNone}; }

constexpr KeyRow Letter(PcKey key, std::uint8_t scan, char lower) {
    const auto word = [scan](int ascii) { return static_cast<std::uint16_t>(scan << 8 | ascii); };
    return {key, word(lower), word(lower - 0x20), word(lower & 0x1F), word(0), Lock::Caps};
}

// Keypad digits: Alt+digit is the BIOS's Alt+number entry, which stores no word of its own.
constexpr KeyRow Pad(PcKey key, std::uint16_t plain, std::uint16_t shift, std::uint16_t ctrl) {
    return {key, plain, shift, ctrl, kNone, Lock::Num};
}

using enum PcKey;

constexpr KeyRow kKeys[] = {
    {Esc, 0x011B, 0x011B, 0x011B, 0x0100},
    {Digit1, 0x0231, 0x0221, kNone, 0x7800},
    {Digit2, 0x0332, 0x0340, 0x0300, 0x7900},
    {Digit3, 0x0433, 0x0423, kNone, 0x7A00},
    {Digit4, 0x0534, 0x0524, kNone, 0x7B00},
    {Digit5, 0x0635, 0x0625, kNone, 0x7C00},
    {Digit6, 0x0736, 0x075E, 0x071E, 0x7D00},
    {Digit7, 0x0837, 0x0826, kNone, 0x7E00},
    {Digit8, 0x0938, 0x092A, kNone, 0x7F00},
    {Digit9, 0x0A39, 0x0A28, kNone, 0x8000},
    {Digit0, 0x0B30, 0x0B29, kNone, 0x8100},
    {Minus, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {Equals, 0x0D3D, 0x0D2B, kNone, 0x8300},
    {Backspace, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {Tab, 0x0F09, 0x0F00, 0x9400, 0xA500},
    Letter(Q, 0x10, 'q'),
    Letter(W, 0x11, 'w'),
    Letter(E, 0x12, 'e'),
    Letter(R, 0x13, 'r'),
    Letter(T, 0x14, 't'),
    Letter(Y, 0x15, 'y'),
    Letter(U, 0x16, 'u'),
    Letter(I, 0x17, 'i'),
    Letter(O, 0x18, 'o'),
    Letter(P, 0x19, 'p'),
    {LeftBracket, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {RightBracket, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {Enter, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    Silent(LeftCtrl),
    Letter(A, 0x1E, 'a'),
    Letter(S, 0x1F, 's'),
    Letter(D, 0x20, 'd'),
    Letter(F, 0x21, 'f'),
    Letter(G, 0x22, 'g'),
    Letter(H, 0x23, 'h'),
    Letter(J, 0x24, 'j'),
    Letter(K, 0x25, 'k'),
    Letter(L, 0x26, 'l'),
    {Semicolon, 0x273B, 0x273A, kNone, 0x2700},
    {Quote, 0x2827, 0x2822, kNone, 0x2800},
    {Backquote, 0x2960, 0x297E, kNone, 0x2900},
    Silent(LeftShift),
    {Backslash, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    Letter(Z, 0x2C, 'z'),
    Letter(X, 0x2D, 'x'),
    Letter(C, 0x2E, 'c'),
    Letter(V, 0x2F, 'v'),
    Letter(B, 0x30, 'b'),
    Letter(N, 0x31, 'n'),
    Letter(M, 0x32, 'm'),
    {Comma, 0x332C, 0x333C, kNone, 0x3300},
    {Period, 0x342E, 0x343E, kNone, 0x3400},
    {Slash, 0x352F, 0x353F, kNone, 0x3500},
    Silent(RightShift),
    {KeypadStar, 0x372A, 0x372A, 0x9600, 0x3700},
    Silent(LeftAlt),
    {Space, 0x3920, 0x3920, 0x3920, 0x3920},
    Silent(CapsLock),
    {F1, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {F2, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {F3, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {F4, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {F5, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {F6, 0x4000, 0x5900, 0x6300, 0x6D00},
    {F7, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {F8, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {F9, 0x4300, 0x5C00, 0x6600, 0x7000},
    {F10, 0x4400, 0x5D00, 0x6700, 0x7100},
    Silent(NumLock),
    Silent(ScrollLock),
    Pad(Keypad7, 0x4700, 0x4737, 0x7700),
    Pad(Keypad8, 0x4800, 0x4838, 0x8D00),
    Pad(Keypad9, 0x4900, 0x4939, 0x8400),
    {KeypadMinus, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    Pad(Keypad4, 0x4B00, 0x4B34, 0x7300),
    Pad(Keypad5, 0x4C00, 0x4C35, 0x8F00),
    Pad(Keypad6, 0x4D00, 0x4D36, 0x7400),
    {KeypadPlus, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    Pad(Keypad1, 0x4F00, 0x4F31, 0x7500),
    Pad(Keypad2, 0x5000, 0x5032, 0x9100),
    Pad(Keypad3, 0x5100, 0x5133, 0x7600),
    Pad(Keypad0, 0x5200, 0x5230, 0x9200),
    Pad(KeypadPeriod, 0x5300, 0x532E, 0x9300),
    {F11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    {KeypadEnter, 0xE00D, 0xE00D, 0xE00A, 0xA600},
    Silent(RightCtrl),
    {KeypadSlash, 0xE02F, 0xE02F, 0x9500, 0xA400},
    {PrintScreen, kNone, kNone, 0x7200, kNone},  // plain and Shift print the screen, Alt is SysRq
    Silent(RightAlt),
    {Pause, kNone, kNone, 0x0000, kNone},  // Ctrl+Pause is Break
    {Home, 0x47E0, 0x47E0, 0x77E0, 0x9700},
    {Up, 0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {PageUp, 0x49E0, 0x49E0, 0x84E0, 0x9900},
    {Left, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    {Right, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
    {End, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {Down, 0x50E0, 0x50E0, 0x91E0, 0xA000},
    {PageDown, 0x51E0, 0x51E0, 0x76E0, 0xA100},
    {Insert, 0x52E0, 0x52E0, 0x92E0, 0xA200},
    {Delete, 0x53E0, 0x53E0, 0x93E0, 0xA300},
};

// The table is indexed by key, so it must list every key once, in order.
constexpr bool RowsInKeyOrder() {
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        if (static_cast<std::size_t>(kKeys[i].key) != i) return false;
    }
    return static_cast<std::size_t>(Delete) + 1 == std::size(kKeys);
}
static_assert(RowsInKeyOrder());

// Scan codes whose xx00h word only the enhanced keyboard makes (Alt with Esc, Backspace, Enter,
// the punctuation keys, keypad * - +; keypad 5 with NumLock off); the older functions drop them.
constexpr std::uint8_t kEnhancedOnlyScans[] = {0x01, 0x0E, 0x1A, 0x1B, 0x1C, 0x27, 0x28, 0x29,
                                               0x2B, 0x33, 0x34, 0x35, 0x37, 0x4A, 0x4C, 0x4E};

// The main-block keys that type characters, with what they type plain and with Shift.
struct CharRow {
    PcKey key;
    char plain, shifted;
};

constexpr CharRow kCharKeys[] = {
    {A, 'a', 'A'},
    {B, 'b', 'B'},
    {C, 'c', 'C'},
    {D, 'd', 'D'},
    {E, 'e', 'E'},
    {F, 'f', 'F'},
    {G, 'g', 'G'},
    {H, 'h', 'H'},
    {I, 'i', 'I'},
    {J, 'j', 'J'},
    {K, 'k', 'K'},
    {L, 'l', 'L'},
    {M, 'm', 'M'},
    {N, 'n', 'N'},
    {O, 'o', 'O'},
    {P, 'p', 'P'},
    {Q, 'q', 'Q'},
    {R, 'r', 'R'},
    {S, 's', 'S'},
    {T, 't', 'T'},
    {U, 'u', 'U'},
    {V, 'v', 'V'},
    {W, 'w', 'W'},
    {X, 'x', 'X'},
    {Y, 'y', 'Y'},
    {Z, 'z', 'Z'},
    {Digit1, '1', '!'},
    {Digit2, '2', '@'},
    {Digit3, '3', '#'},
    {Digit4, '4', '$'},
    {Digit5, '5', '%'},
    {Digit6, '6', '^'},
    {Digit7, '7', '&'},
    {Digit8, '8', '*'},
    {Digit9, '9', '('},
    {Digit0, '0', ')'},
    {Backquote, '`', '~'},
    {Minus, '-', '_'},
    {Equals, '=', '+'},
    {LeftBracket, '[', '{'},
    {RightBracket, ']', '}'},
    {Backslash, '\\', '|'},
    {Semicolon, ';', ':'},
    {Quote, '\'', '"'},
    {Comma, ',', '<'},
    {Period, '.', '>'},
    {Slash, '/', '?'},
    {Space, ' ', ' '},
};

struct NamedKey {
    std::string_view name;  // lower case
    PcKey key;
};

constexpr NamedKey kNamedKeys[] = {
    {"enter", Enter},
    {"esc", Esc},
    {"tab", Tab},
    {"backspace", Backspace},
    {"space", Space},
    {"up", Up},
    {"down", Down},
    {"left", Left},
    {"right", Right},
    {"home", Home},
    {"end", End},
    {"pgup", PageUp},
    {"pgdn", PageDown},
    {"ins", Insert},
    {"del", Delete},
    {"f1", F1},
    {"f2", F2},
    {"f3", F3},
    {"f4", F4},
    {"f5", F5},
    {"f6", F6},
    {"f7", F7},
    {"f8", F8},
    {"f9", F9},
    {"f10", F10},
    {"f11", F11},
    {"f12", F12},
    // No main-block key types these unshifted; the keypad keys do.
    {"+", KeypadPlus},
    {"*", KeypadStar},
};

constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool SameIgnoringCase(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) { return Lower(a) == b; });
}

}  // namespace

std::optional<std::uint16_t> BiosKeyWord(PcKey key, Modifiers mods, LockState locks) {
    // Ctrl+Alt+Del restarts the machine instead of storing a key.
    if (mods.ctrl && mods.alt && (key == Delete || key == KeypadPeriod)) return std::nullopt;
    const KeyRow& row = kKeys[static_cast<std::size_t>(key)];
    std::uint16_t word;
    if (mods.alt) {
        word = row.alt;
    } else if (mods.ctrl) {
        word = row.ctrl;
    } else {
        const bool lockOn = (row.lock == Lock::Caps && locks.capsLock) || (row.lock == Lock::Num && locks.numLock);
        word = mods.shift != lockOn ? row.shift : row.plain;
    }
    if (word == kNone) return std::nullopt;
    return word;
}

std::optional<std::uint16_t> CompatibleKeyWord(std::uint16_t stored) {
    const std::uint8_t scan = stored >> 8;
    const std::uint8_t ascii = stored & 0xFF;
    if (scan == 0) return stored;  // a character made with Alt+keypad digits, E0h/F0h included
    if (scan == 0xE0) {            // keypad Enter and /
        const bool enter = ascii == 0x0D || ascii == 0x0A;
        return static_cast<std::uint16_t>((enter ? 0x1C00 : 0x3500) | ascii);
    }
    if (scan > 0x84) return std::nullopt;    // F11, F12 and the new Ctrl/Alt codes
    if (ascii == 0xF0) return std::nullopt;  // how the BIOS marks new Alt keystrokes in its buffer
    if (ascii == 0x00 && std::ranges::find(kEnhancedOnlyScans, scan) != std::end(kEnhancedOnlyScans)) {
        return std::nullopt;
    }
    if (ascii == 0xE0) return static_cast<std::uint16_t>(scan << 8);
    return stored;
}

std::uint8_t ShiftFlagsFor(Modifiers mods) {
    return static_cast<std::uint8_t>((mods.shift ? shift_flag::kLeftShift : 0) | (mods.ctrl ? shift_flag::kCtrl : 0) |
                                     (mods.alt ? shift_flag::kAlt : 0));
}

std::optional<PcKey> KeyByName(std::string_view name) {
    for (const NamedKey& named : kNamedKeys) {
        if (SameIgnoringCase(name, named.name)) return named.key;
    }
    if (name.size() == 1 && name[0] != ' ') {
        const char c = Lower(name[0]);
        for (const CharRow& row : kCharKeys) {
            if (row.plain == c) return row.key;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<PcKey, Modifiers>> KeyForCharacter(unsigned char c) {
    for (const CharRow& row : kCharKeys) {
        if (static_cast<unsigned char>(row.plain) == c) return std::pair{row.key, Modifiers{}};
        if (static_cast<unsigned char>(row.shifted) == c) {
            return std::pair{row.key, Modifiers{.shift = true}};
        }
    }
    return std::nullopt;
}

}  // namespace ravelton::platform
