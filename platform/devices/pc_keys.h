#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace ravelton::platform {

// The physical keys of a US 101-key keyboard, in scan code set 1 order; the keys that send an
// E0h (or E1h) prefix follow the others. Home..Right are the grey cursor block, KeypadN the keypad.
enum class PcKey : std::uint8_t {
    Esc,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Digit0,
    Minus,
    Equals,
    Backspace,
    Tab,
    Q,
    W,
    E,
    R,
    T,
    Y,
    U,
    I,
    O,
    P,
    LeftBracket,
    RightBracket,
    Enter,
    LeftCtrl,
    A,
    S,
    D,
    F,
    G,
    H,
    J,
    K,
    L,
    Semicolon,
    Quote,
    Backquote,
    LeftShift,
    Backslash,
    Z,
    X,
    C,
    V,
    B,
    N,
    M,
    Comma,
    Period,
    Slash,
    RightShift,
    KeypadStar,
    LeftAlt,
    Space,
    CapsLock,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    NumLock,
    ScrollLock,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadMinus,
    Keypad4,
    Keypad5,
    Keypad6,
    KeypadPlus,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad0,
    KeypadPeriod,
    F11,
    F12,
    KeypadEnter,
    RightCtrl,
    KeypadSlash,
    PrintScreen,
    RightAlt,
    Pause,
    Home,
    Up,
    PageUp,
    Left,
    Right,
    End,
    Down,
    PageDown,
    Insert,
    Delete,
};

// The modifier keys held with a key. When several are held the BIOS uses Alt, else Ctrl, else Shift.
struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool operator==(const Modifiers&) const = default;
};

// The toggled lock states that change what a key types.
struct LockState {
    bool capsLock = false;
    bool numLock = false;
};

// The word a 101-key BIOS puts in its key buffer for the key, as INT 16h AH=10h returns it:
// scan code high, ASCII low (E0h low for the grey keys). nullopt when the key stores no word
// (modifiers and locks alone, Ctrl+1, Alt+keypad digits, Ctrl+Alt+Del, ...). Ctrl+Pause (Break)
// stores 0000h.
std::optional<std::uint16_t> BiosKeyWord(PcKey key, Modifiers mods, LockState locks = {});

// What INT 16h AH=00h/01h make of a stored word: grey keys read as keypad keys, keypad Enter
// and / as the main ones; nullopt for keystrokes only the enhanced keyboard has, which those
// functions discard.
std::optional<std::uint16_t> CompatibleKeyWord(std::uint16_t stored);

// Bits of the shift-state byte at 0040:0017.
namespace shift_flag {
inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;
inline constexpr std::uint8_t kAlt = 0x08;
inline constexpr std::uint8_t kScrollLock = 0x10;
inline constexpr std::uint8_t kNumLock = 0x20;
inline constexpr std::uint8_t kCapsLock = 0x40;
inline constexpr std::uint8_t kInsert = 0x80;
}  // namespace shift_flag

// The shift-state bits for held modifiers (a held Shift counts as the left one).
std::uint8_t ShiftFlagsFor(Modifiers mods);

// The key a script names: one character of the main block ("q" and "Q" alike; "+" and "*" are
// the keypad keys), or Enter, Esc, Tab, Backspace, Space, Up, Down, Left, Right, Home, End,
// PgUp, PgDn, Ins, Del, F1..F12 in any case.
std::optional<PcKey> KeyByName(std::string_view name);

// The key and Shift that type a printable ASCII character (32..126) on the US layout.
std::optional<std::pair<PcKey, Modifiers>> KeyForCharacter(unsigned char c);

}  // namespace ravelton::platform
