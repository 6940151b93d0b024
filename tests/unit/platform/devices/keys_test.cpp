/*
 * Checks how key presses become the 16-bit words a PC keyboard buffer holds, with the scan code in
 * the high byte and the character in the low byte. BiosKeyWord makes the word from a key, its
 * modifiers and the locks, and CompatibleKeyWord turns a stored word into what a read without the
 * enhanced keys gets, or nothing. KeyForCharacter goes the other way, from a character to a
 * stroke, and is tested by feeding its result back into BiosKeyWord. KeyByName finds keys from
 * typed names.
 */
#include "platform/devices/pc_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace ravelton::platform {
namespace {

using enum PcKey;

constexpr Modifiers kPlain{};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kAlt{.alt = true};
// Designated initializers must follow the order in which the members are declared, so shift stands
// before ctrl, and ctrl before alt.
constexpr Modifiers kCtrlShift{.shift = true, .ctrl = true};
constexpr Modifiers kCtrlAlt{.ctrl = true, .alt = true};
constexpr LockState kNoLocks{};
constexpr LockState kCaps{.capsLock = true};
constexpr LockState kNum{.numLock = true};
// Means that the key stores nothing. This differs from the word 0x0000, which Ctrl+Pause does
// store.
constexpr std::optional<std::uint16_t> kNoWord;

TEST(KeysTest, BiosKeyWord) {
    // Q shows the pattern: 0x10 is its scan code, followed by 0x71 for 'q', 0x51 for 'Q', 0x11
    // with Ctrl (0x71 & 0x1F) and 0 with Alt. When several are held, Alt wins over Ctrl and Ctrl
    // over Shift.
    const struct {
        PcKey key;
        Modifiers mods;
        // Caps Lock acts on letters alone and is undone by Shift: A gives 0x1E41 with the lock and
        // 0x1E61 with both, while Digit1 stays 0x0231.
        LockState locks;
        // A low byte of 0xE0 tells the grey keys from the keypad: grey Up is 0x48E0, and Keypad8
        // without NumLock is 0x4800. Keypad Enter and slash carry 0xE0 in the high byte instead.
        std::optional<std::uint16_t> word;
    } cases[] = {
        // Letters, and which modifier wins.
        {Q, kPlain, kNoLocks, 0x1071},
        {Q, kShift, kNoLocks, 0x1051},
        {Q, kCtrl, kNoLocks, 0x1011},
        {Q, kAlt, kNoLocks, 0x1000},
        {Q, kCtrlShift, kNoLocks, 0x1011},
        {Q, kCtrlAlt, kNoLocks, 0x1000},
        {M, kCtrl, kNoLocks, 0x320D},
        {A, kPlain, kCaps, 0x1E41},
        {A, kShift, kCaps, 0x1E61},
        {A, kCtrl, kCaps, 0x1E01},
        // Digits row: Ctrl makes a word only with 2, 6 and -.
        {Digit1, kPlain, kCaps, 0x0231},
        {Digit1, kShift, kNoLocks, 0x0221},
        {Digit1, kAlt, kNoLocks, 0x7800},
        {Digit1, kCtrl, kNoLocks, kNoWord},
        {Digit2, kCtrl, kNoLocks, 0x0300},
        {Digit6, kCtrl, kNoLocks, 0x071E},
        {Minus, kCtrl, kNoLocks, 0x0C1F},
        {Equals, kAlt, kNoLocks, 0x8300},
        {Semicolon, kCtrl, kNoLocks, kNoWord},
        {LeftBracket, kCtrl, kNoLocks, 0x1A1B},
        {Backslash, kCtrl, kNoLocks, 0x2B1C},
        {Slash, kAlt, kNoLocks, 0x3500},
        // Editing keys.
        {Esc, kPlain, kNoLocks, 0x011B},
        {Esc, kAlt, kNoLocks, 0x0100},
        {Enter, kPlain, kNoLocks, 0x1C0D},
        {Enter, kCtrl, kNoLocks, 0x1C0A},
        {Enter, kAlt, kNoLocks, 0x1C00},
        {Backspace, kPlain, kNoLocks, 0x0E08},
        {Backspace, kCtrl, kNoLocks, 0x0E7F},
        {Backspace, kAlt, kNoLocks, 0x0E00},
        {Tab, kPlain, kNoLocks, 0x0F09},
        {Tab, kShift, kNoLocks, 0x0F00},
        {Tab, kCtrl, kNoLocks, 0x9400},
        {Tab, kAlt, kNoLocks, 0xA500},
        {Space, kPlain, kNoLocks, 0x3920},
        {Space, kAlt, kNoLocks, 0x3920},
        // Function keys.
        {F1, kPlain, kNoLocks, 0x3B00},
        {F1, kShift, kNoLocks, 0x5400},
        {F1, kCtrl, kNoLocks, 0x5E00},
        {F1, kAlt, kNoLocks, 0x6800},
        {F4, kAlt, kNoLocks, 0x6B00},
        {F10, kCtrl, kNoLocks, 0x6700},
        {F11, kPlain, kNoLocks, 0x8500},
        {F12, kPlain, kNoLocks, 0x8600},
        {F12, kShift, kNoLocks, 0x8800},
        {F12, kAlt, kNoLocks, 0x8C00},
        // Grey cursor block: Shift and NumLock change nothing.
        {Up, kPlain, kNoLocks, 0x48E0},
        {Up, kShift, kNum, 0x48E0},
        {Up, kCtrl, kNoLocks, 0x8DE0},
        {Up, kAlt, kNoLocks, 0x9800},
        {PageUp, kCtrl, kNoLocks, 0x84E0},
        {Delete, kAlt, kNoLocks, 0xA300},
        {Delete, kCtrlAlt, kNoLocks, kNoWord},
        // Keypad: NumLock and Shift cancel out; Alt+digit is Alt+number entry.
        {Keypad8, kPlain, kNoLocks, 0x4800},
        {Keypad8, kShift, kNoLocks, 0x4838},
        {Keypad8, kPlain, kNum, 0x4838},
        {Keypad8, kShift, kNum, 0x4800},
        {Keypad8, kCtrl, kNum, 0x8D00},
        {Keypad8, kAlt, kNoLocks, kNoWord},
        {Keypad5, kPlain, kNoLocks, 0x4C00},
        {KeypadPeriod, kPlain, kNum, 0x532E},
        {KeypadPeriod, kCtrlAlt, kNum, kNoWord},
        {KeypadEnter, kPlain, kNoLocks, 0xE00D},
        {KeypadEnter, kCtrl, kNoLocks, 0xE00A},
        {KeypadEnter, kAlt, kNoLocks, 0xA600},
        {KeypadSlash, kPlain, kNoLocks, 0xE02F},
        {KeypadSlash, kCtrl, kNoLocks, 0x9500},
        {KeypadPlus, kShift, kNoLocks, 0x4E2B},
        {KeypadStar, kAlt, kNoLocks, 0x3700},
        // Keys that store nothing, or only with Ctrl.
        {LeftShift, kShift, kNoLocks, kNoWord},
        {RightAlt, kAlt, kNoLocks, kNoWord},
        {CapsLock, kPlain, kNoLocks, kNoWord},
        {NumLock, kPlain, kNoLocks, kNoWord},
        {PrintScreen, kPlain, kNoLocks, kNoWord},
        {PrintScreen, kCtrl, kNoLocks, 0x7200},
        {Pause, kPlain, kNoLocks, kNoWord},
        {Pause, kCtrl, kNoLocks, 0x0000},
    };
    // The checks do not stop at the first failure, so one run shows each wrong row, with the
    // message naming the whole combination.
    for (const auto& c : cases) {
        EXPECT_EQ(BiosKeyWord(c.key, c.mods, c.locks), c.word)
            << "key " << static_cast<int>(c.key) << " shift " << c.mods.shift << " ctrl " << c.mods.ctrl << " alt " << c.mods.alt
            << " caps " << c.locks.capsLock << " num " << c.locks.numLock;
    }
}

TEST(KeysTest, CompatibleKeyWord) {
    // The 0xE0 markers are removed: 0x48E0 becomes 0x4800, and 0xE00D becomes 0x1C0D, the word of
    // the main Enter key. With a high byte of zero, 0xE0 is a character and stays, as in 0x00E0.
    const struct {
        std::uint16_t stored;
        // Empty when the keystroke is hidden from such a read. The limit is not a plain range:
        // 0x8400 passes and 0x8500 does not, yet the low words 0x0100 and 0x4C00 are hidden too,
        // while 0x1000 passes.
        std::optional<std::uint16_t> read;
    } cases[] = {
        {0x1071, 0x1071},
        {0x1000, 0x1000},
        {0x0F00, 0x0F00},
        {0x6B00, 0x6B00},
        {0x0000, 0x0000},  // Ctrl+Break
        {0x48E0, 0x4800},
        {0x77E0, 0x7700},
        {0x84E0, 0x8400},
        {0x7200, 0x7200},
        {0xE00D, 0x1C0D},
        {0xE00A, 0x1C0A},
        {0xE02F, 0x352F},
        {0x00E0, 0x00E0},
        {0x00F0, 0x00F0},  // Alt+224, Alt+240: characters, not markers
        // Enhanced-only keystrokes.
        {0x8DE0, kNoWord},
        {0x8500, kNoWord},
        {0x8C00, kNoWord},
        {0x9400, kNoWord},
        {0x9800, kNoWord},
        {0xA600, kNoWord},
        {0x0100, kNoWord},
        {0x0E00, kNoWord},
        {0x1C00, kNoWord},
        {0x2700, kNoWord},
        {0x4E00, kNoWord},
        {0x4C00, kNoWord},
        {0x01F0, kNoWord},
    };
    for (const auto& c : cases) EXPECT_EQ(CompatibleKeyWord(c.stored), c.read) << std::hex << c.stored;
}

TEST(KeysTest, EveryPrintableCharacterTypesItself) {
    // A round trip over printable ASCII: 'A' gives key A with Shift, which gives 0x1E41, whose low
    // byte is 0x41, 'A' again.
    for (int c = 32; c <= 126; ++c) {
        const auto stroke = KeyForCharacter(static_cast<unsigned char>(c));
        ASSERT_TRUE(stroke) << c;
        // Ctrl or Alt would put a control code or zero in place of the character, so Shift is the
        // one modifier allowed.
        EXPECT_FALSE(stroke->second.ctrl || stroke->second.alt) << c;
        // The lock state is left to its default. Caps Lock on would swap the case of the letters
        // and break the round trip.
        const auto word = BiosKeyWord(stroke->first, stroke->second);
        ASSERT_TRUE(word) << c;
        EXPECT_EQ(*word & 0xFF, c) << c;
    }
    // The loop accepts any stroke that yields the character; these lines fix the exact key and
    // modifiers, so a space must come without Shift.
    EXPECT_EQ(KeyForCharacter('A'), std::pair(A, kShift));
    EXPECT_EQ(KeyForCharacter('a'), std::pair(A, kPlain));
    EXPECT_EQ(KeyForCharacter(' '), std::pair(Space, kPlain));
    // Control codes are refused even where a key stores them, such as 0x09 from Tab. The unary
    // plus prints the code as a number, not as a character.
    for (unsigned char c : {0x00, 0x09, 0x0A, 0x1F, 0x7F, 0x80, 0xE9}) EXPECT_FALSE(KeyForCharacter(c)) << +c;
}

TEST(KeysTest, KeyByName) {
    // Names match in either case but must match whole, so "Enterx" fails, and function keys run
    // from F1 to F12. A single character names the key that gives it without Shift: "+" and "*"
    // are therefore the keypad keys, and "!" names none.
    const struct {
        const char* name;
        std::optional<PcKey> key;
    } cases[] = {
        {"q", Q},
        {"Q", Q},
        {"7", Digit7},
        {"-", Minus},
        {"/", Slash},
        {"`", Backquote},
        {"\\", Backslash},
        {"'", Quote},
        {"+", KeypadPlus},
        {"*", KeypadStar},
        {"Enter", Enter},
        {"ESC", Esc},
        {"tab", Tab},
        {"BackSpace", Backspace},
        {"space", Space},
        {"Up", Up},
        {"down", Down},
        {"Left", Left},
        {"RIGHT", Right},
        {"Home", Home},
        {"end", End},
        {"PgUp", PageUp},
        {"pgdn", PageDown},
        {"Ins", Insert},
        {"DEL", Delete},
        {"F1", F1},
        {"f10", F10},
        {"F12", F12},
        {"F13", std::nullopt},
        {"F0", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"!", std::nullopt},
        {"Shift", std::nullopt},
        {"Enterx", std::nullopt},
        {"\xE9", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyByName(c.name), c.key) << '"' << c.name << '"';
}

}  // namespace
}  // namespace ravelton::platform
