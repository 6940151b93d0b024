// Host key events with their modifiers against the BIOS key words the program gets.
#include "platform/frontend/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravelton::platform {
namespace {

using Words = std::vector<std::uint16_t>;

TEST(SdlKeysTest, KeyEventsGiveTheBiosWords) {
    const struct {
        SDL_Scancode scancode;
        std::uint16_t mods;
        const char* text;  // what the host layout typed for the key
        Words words;
    } cases[] = {
        // Letters on a US layout, and which modifier wins.
        {SDL_SCANCODE_Q, KMOD_NONE, "q", {0x1071}},
        {SDL_SCANCODE_Q, KMOD_LSHIFT, "Q", {0x1051}},
        {SDL_SCANCODE_Q, KMOD_RSHIFT, "Q", {0x1051}},
        {SDL_SCANCODE_Q, KMOD_CAPS, "Q", {0x1051}},
        {SDL_SCANCODE_Q, KMOD_CAPS | KMOD_LSHIFT, "q", {0x1071}},
        {SDL_SCANCODE_Q, KMOD_LCTRL, "", {0x1011}},
        {SDL_SCANCODE_Q, KMOD_RCTRL, "", {0x1011}},
        {SDL_SCANCODE_Q, KMOD_LALT, "q", {0x1000}},  // the host types the letter too; Alt wins
        {SDL_SCANCODE_Q, KMOD_RALT, "q", {0x1000}},  // right Alt on a US layout is Alt
        {SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_LALT, "", {0x1000}},
        {SDL_SCANCODE_SPACE, KMOD_NONE, " ", {0x3920}},
        // Digits and punctuation, US layout.
        {SDL_SCANCODE_2, KMOD_LSHIFT, "@", {0x0340}},
        {SDL_SCANCODE_2, KMOD_LCTRL, "", {0x0300}},
        {SDL_SCANCODE_1, KMOD_LCTRL, "", {}},
        {SDL_SCANCODE_1, KMOD_LALT, "1", {0x7800}},
        {SDL_SCANCODE_SLASH, KMOD_LSHIFT, "?", {0x353F}},
        {SDL_SCANCODE_GRAVE, KMOD_NONE, "`", {0x2960}},
        // Other layouts: the typed character with the key's scan code; AltGr is not Alt.
        {SDL_SCANCODE_Y, KMOD_NONE, "z", {0x157A}},
        {SDL_SCANCODE_SEMICOLON, KMOD_NONE, "\xC3\xB6", {0x2794}},    // o umlaut: 94h
        {SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, "\xC3\x96", {0x2799}},  // O umlaut: 99h
        {SDL_SCANCODE_MINUS, KMOD_NONE, "\xC3\x9F", {0x0CE1}},        // sharp s: E1h
        {SDL_SCANCODE_2, KMOD_LSHIFT, "\"", {0x0322}},
        {SDL_SCANCODE_Q, KMOD_RALT, "@", {0x1040}},
        {SDL_SCANCODE_E, KMOD_RALT, "\xE2\x82\xAC", {}},          // the euro sign: not in code page 437
        {SDL_SCANCODE_EQUALS, KMOD_NONE, "", {}},                 // a dead key types nothing yet
        {SDL_SCANCODE_E, KMOD_NONE, "\xC3\xA9", {0x1282}},        // ... the next key types e acute: 82h
        {SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, "<", {0x333C}},  // no such key on a 101-key board
        {SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, "", {}},
        {SDL_SCANCODE_APPLICATION, KMOD_NONE, "", {}},
        // Function keys.
        {SDL_SCANCODE_F1, KMOD_NONE, "", {0x3B00}},
        {SDL_SCANCODE_F1, KMOD_LSHIFT, "", {0x5400}},
        {SDL_SCANCODE_F4, KMOD_LALT, "", {0x6B00}},
        {SDL_SCANCODE_F10, KMOD_RCTRL, "", {0x6700}},
        {SDL_SCANCODE_F12, KMOD_NONE, "", {0x8600}},
        {SDL_SCANCODE_F12, KMOD_LALT, "", {0x8C00}},
        // Editing keys and the cursor block.
        {SDL_SCANCODE_ESCAPE, KMOD_NONE, "", {0x011B}},
        {SDL_SCANCODE_RETURN, KMOD_NONE, "", {0x1C0D}},
        {SDL_SCANCODE_RETURN, KMOD_LCTRL, "", {0x1C0A}},
        {SDL_SCANCODE_BACKSPACE, KMOD_NONE, "", {0x0E08}},
        {SDL_SCANCODE_TAB, KMOD_NONE, "", {0x0F09}},
        {SDL_SCANCODE_TAB, KMOD_LSHIFT, "", {0x0F00}},
        {SDL_SCANCODE_UP, KMOD_NONE, "", {0x48E0}},
        {SDL_SCANCODE_UP, KMOD_NUM | KMOD_LSHIFT, "", {0x48E0}},
        {SDL_SCANCODE_HOME, KMOD_NONE, "", {0x47E0}},
        {SDL_SCANCODE_LEFT, KMOD_LCTRL, "", {0x73E0}},
        {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, "", {0x51E0}},
        {SDL_SCANCODE_DELETE, KMOD_LALT, "", {0xA300}},
        {SDL_SCANCODE_DELETE, KMOD_LCTRL | KMOD_LALT, "", {}},
        // The keypad, with and without NumLock.
        {SDL_SCANCODE_KP_8, KMOD_NONE, "", {0x4800}},
        {SDL_SCANCODE_KP_8, KMOD_NUM, "8", {0x4838}},
        {SDL_SCANCODE_KP_PERIOD, KMOD_NUM, ",", {0x532C}},  // a layout with a decimal comma
        {SDL_SCANCODE_KP_ENTER, KMOD_NONE, "", {0xE00D}},
        {SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, "/", {0xE02F}},
        {SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, "*", {0x372A}},
        {SDL_SCANCODE_KP_PLUS, KMOD_LCTRL, "", {0x9000}},
        // Modifiers and locks alone store nothing.
        {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, "", {}},
        {SDL_SCANCODE_RALT, KMOD_RALT, "", {}},
        {SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, "", {}},
        {SDL_SCANCODE_PAUSE, KMOD_LCTRL, "", {0x0000}},
    };
    for (const auto& c : cases) {
        const WindowKey key = KeyDown(c.scancode, c.mods, c.text);
        EXPECT_EQ(key.words, c.words) << SDL_GetScancodeName(c.scancode) << " mods " << std::hex << c.mods << " text '" << c.text
                                      << "'";
        EXPECT_FALSE(key.toggleFullscreen) << SDL_GetScancodeName(c.scancode);
    }
}

TEST(SdlKeysTest, F11IsTheWindowsOwn) {
    for (std::uint16_t mods : {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT}) {
        const WindowKey key = KeyDown(SDL_SCANCODE_F11, mods, "");
        EXPECT_TRUE(key.toggleFullscreen) << mods;
        EXPECT_TRUE(key.words.empty()) << mods;
    }
}

// Shift+Insert and Ctrl+Shift+V paste; the same keys otherwise are the PC's.
TEST(SdlKeysTest, ThePasteKeys) {
    const struct {
        SDL_Scancode scancode;
        std::uint16_t mods;
        const char* text;
        bool paste;
        Words words;
    } cases[] = {
        {SDL_SCANCODE_INSERT, KMOD_LSHIFT, "", true, {}},
        {SDL_SCANCODE_INSERT, KMOD_RSHIFT | KMOD_NUM, "", true, {}},
        {SDL_SCANCODE_V, KMOD_LCTRL | KMOD_LSHIFT, "", true, {}},
        {SDL_SCANCODE_INSERT, KMOD_NONE, "", false, {0x52E0}},
        {SDL_SCANCODE_INSERT, KMOD_LCTRL, "", false, {0x92E0}},
        {SDL_SCANCODE_V, KMOD_LCTRL, "", false, {0x2F16}},
        {SDL_SCANCODE_V, KMOD_LSHIFT, "V", false, {0x2F56}},
        {SDL_SCANCODE_V, KMOD_LCTRL | KMOD_LSHIFT | KMOD_LALT, "", false, {0x2F00}},
    };
    for (const auto& c : cases) {
        const WindowKey key = KeyDown(c.scancode, c.mods, c.text);
        EXPECT_EQ(key.paste, c.paste) << SDL_GetScancodeName(c.scancode) << " mods " << std::hex << c.mods;
        EXPECT_EQ(key.words, c.words) << SDL_GetScancodeName(c.scancode) << " mods " << std::hex << c.mods;
    }
}

TEST(SdlKeysTest, TheWheelIsUpAndDownOnceANotch) {
    EXPECT_EQ(WheelKeys(2), (Words{0x48E0, 0x48E0}));
    EXPECT_EQ(WheelKeys(-1), (Words{0x50E0}));
    EXPECT_EQ(WheelKeys(0), Words{});
}

TEST(SdlKeysTest, TextWithoutAKey) {
    const struct {
        const char* text;
        Words words;
    } cases[] = {
        {"a", {0x1E61}},
        {"A", {0x1E41}},
        {"\xC3\xA9", {0x0082}},  // not on a US key: scan code 0, as the Alt+digits entry gives it
        {"a\xC3\xA9\xE2\x82\xAC"
         "b",
         {0x1E61, 0x0082, 0x3062}},
        {"\xE2\x82\xAC", {}},
        {"\x01\x7F", {}},            // control codes
        {"\xC3", {}},                // a broken sequence
        {"\xE2\x94\x80", {0x00C4}},  // box drawing, light horizontal
        {"\xC2\xA0", {0x00FF}},      // no-break space
    };
    for (const auto& c : cases) EXPECT_EQ(TypedText(c.text), c.words) << '\'' << c.text << '\'';
}

TEST(SdlKeysTest, ShiftStateFollowsModifiersAndLocks) {
    const struct {
        std::uint16_t mods;
        std::uint8_t state;
    } cases[] = {
        {KMOD_NONE, 0x00},   {KMOD_RSHIFT, 0x01},
        {KMOD_LSHIFT, 0x02}, {KMOD_SHIFT, 0x03},
        {KMOD_LCTRL, 0x04},  {KMOD_RCTRL, 0x04},
        {KMOD_LALT, 0x08},   {KMOD_RALT, 0x08},
        {KMOD_SCROLL, 0x10}, {KMOD_NUM, 0x20},
        {KMOD_CAPS, 0x40},   {KMOD_MODE, 0x00},
        {KMOD_GUI, 0x00},    {KMOD_NUM | KMOD_CAPS | KMOD_LSHIFT | KMOD_LCTRL, 0x66},
    };
    for (const auto& c : cases) EXPECT_EQ(ShiftStateFor(c.mods), c.state) << std::hex << c.mods;
}

}  // namespace
}  // namespace ravelton::platform
