#include "platform/frontend/sdl/sdl_keys.h"

#include <iterator>

#include "platform/text/cp437.h"

namespace ravelton::platform {
namespace {

struct KeyPosition {
    SDL_Scancode scancode;
    PcKey key;
};

using enum PcKey;

constexpr KeyPosition kPositions[] = {
    {SDL_SCANCODE_ESCAPE, Esc},
    {SDL_SCANCODE_1, Digit1},
    {SDL_SCANCODE_2, Digit2},
    {SDL_SCANCODE_3, Digit3},
    {SDL_SCANCODE_4, Digit4},
    {SDL_SCANCODE_5, Digit5},
    {SDL_SCANCODE_6, Digit6},
    {SDL_SCANCODE_7, Digit7},
    {SDL_SCANCODE_8, Digit8},
    {SDL_SCANCODE_9, Digit9},
    {SDL_SCANCODE_0, Digit0},
    {SDL_SCANCODE_MINUS, Minus},
    {SDL_SCANCODE_EQUALS, Equals},
    {SDL_SCANCODE_BACKSPACE, Backspace},
    {SDL_SCANCODE_TAB, Tab},
    {SDL_SCANCODE_Q, Q},
    {SDL_SCANCODE_W, W},
    {SDL_SCANCODE_E, E},
    {SDL_SCANCODE_R, R},
    {SDL_SCANCODE_T, T},
    {SDL_SCANCODE_Y, Y},
    {SDL_SCANCODE_U, U},
    {SDL_SCANCODE_I, I},
    {SDL_SCANCODE_O, O},
    {SDL_SCANCODE_P, P},
    {SDL_SCANCODE_LEFTBRACKET, LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, RightBracket},
    {SDL_SCANCODE_RETURN, Enter},
    {SDL_SCANCODE_LCTRL, LeftCtrl},
    {SDL_SCANCODE_A, A},
    {SDL_SCANCODE_S, S},
    {SDL_SCANCODE_D, D},
    {SDL_SCANCODE_F, F},
    {SDL_SCANCODE_G, G},
    {SDL_SCANCODE_H, H},
    {SDL_SCANCODE_J, J},
    {SDL_SCANCODE_K, K},
    {SDL_SCANCODE_L, L},
    {SDL_SCANCODE_SEMICOLON, Semicolon},
    {SDL_SCANCODE_APOSTROPHE, Quote},
    {SDL_SCANCODE_GRAVE, Backquote},
    {SDL_SCANCODE_LSHIFT, LeftShift},
    {SDL_SCANCODE_BACKSLASH, Backslash},
    {SDL_SCANCODE_Z, Z},
    {SDL_SCANCODE_X, X},
    {SDL_SCANCODE_C, C},
    {SDL_SCANCODE_V, V},
    {SDL_SCANCODE_B, B},
    {SDL_SCANCODE_N, N},
    {SDL_SCANCODE_M, M},
    {SDL_SCANCODE_COMMA, Comma},
    {SDL_SCANCODE_PERIOD, Period},
    {SDL_SCANCODE_SLASH, Slash},
    {SDL_SCANCODE_RSHIFT, RightShift},
    {SDL_SCANCODE_KP_MULTIPLY, KeypadStar},
    {SDL_SCANCODE_LALT, LeftAlt},
    {SDL_SCANCODE_SPACE, Space},
    {SDL_SCANCODE_CAPSLOCK, CapsLock},
    {SDL_SCANCODE_F1, F1},
    {SDL_SCANCODE_F2, F2},
    {SDL_SCANCODE_F3, F3},
    {SDL_SCANCODE_F4, F4},
    {SDL_SCANCODE_F5, F5},
    {SDL_SCANCODE_F6, F6},
    {SDL_SCANCODE_F7, F7},
    {SDL_SCANCODE_F8, F8},
    {SDL_SCANCODE_F9, F9},
    {SDL_SCANCODE_F10, F10},
    {SDL_SCANCODE_F11, F11},
    {SDL_SCANCODE_F12, F12},
    {SDL_SCANCODE_NUMLOCKCLEAR, NumLock},
    {SDL_SCANCODE_SCROLLLOCK, ScrollLock},
    {SDL_SCANCODE_KP_7, Keypad7},
    {SDL_SCANCODE_KP_8, Keypad8},
    {SDL_SCANCODE_KP_9, Keypad9},
    {SDL_SCANCODE_KP_MINUS, KeypadMinus},
    {SDL_SCANCODE_KP_4, Keypad4},
    {SDL_SCANCODE_KP_5, Keypad5},
    {SDL_SCANCODE_KP_6, Keypad6},
    {SDL_SCANCODE_KP_PLUS, KeypadPlus},
    {SDL_SCANCODE_KP_1, Keypad1},
    {SDL_SCANCODE_KP_2, Keypad2},
    {SDL_SCANCODE_KP_3, Keypad3},
    {SDL_SCANCODE_KP_0, Keypad0},
    {SDL_SCANCODE_KP_PERIOD, KeypadPeriod},
    {SDL_SCANCODE_KP_ENTER, KeypadEnter},
    {SDL_SCANCODE_RCTRL, RightCtrl},
    {SDL_SCANCODE_KP_DIVIDE, KeypadSlash},
    {SDL_SCANCODE_PRINTSCREEN, PrintScreen},
    {SDL_SCANCODE_RALT, RightAlt},
    {SDL_SCANCODE_PAUSE, Pause},
    {SDL_SCANCODE_HOME, Home},
    {SDL_SCANCODE_UP, Up},
    {SDL_SCANCODE_PAGEUP, PageUp},
    {SDL_SCANCODE_LEFT, Left},
    {SDL_SCANCODE_RIGHT, Right},
    {SDL_SCANCODE_END, End},
    {SDL_SCANCODE_DOWN, Down},
    {SDL_SCANCODE_PAGEDOWN, PageDown},
    {SDL_SCANCODE_INSERT, Insert},
    {SDL_SCANCODE_DELETE, Delete},
};

struct StateBit {
    std::uint16_t sdlMods;
    std::uint8_t flag;
};

constexpr StateBit kStateBits[] = {
    {KMOD_RSHIFT, shift_flag::kRightShift}, {KMOD_LSHIFT, shift_flag::kLeftShift},  {KMOD_CTRL, shift_flag::kCtrl},
    {KMOD_ALT, shift_flag::kAlt},           {KMOD_SCROLL, shift_flag::kScrollLock}, {KMOD_NUM, shift_flag::kNumLock},
    {KMOD_CAPS, shift_flag::kCapsLock},
};

// The desktop's paste keys, with exactly these modifiers held (Insert alone stays the insert toggle).
struct PasteKey {
    SDL_Scancode scancode;
    bool ctrl;
};
constexpr PasteKey kPasteKeys[] = {{SDL_SCANCODE_INSERT, false}, {SDL_SCANCODE_V, true}};

bool IsPaste(SDL_Scancode scancode, std::uint16_t sdlMods) {
    if (!(sdlMods & KMOD_SHIFT) || (sdlMods & KMOD_ALT)) return false;
    for (const PasteKey& paste : kPasteKeys)
        if (paste.scancode == scancode && paste.ctrl == ((sdlMods & KMOD_CTRL) != 0)) return true;
    return false;
}

bool TypesCharacter(std::uint16_t word) {
    const int ascii = word & 0xFF;
    return ascii >= 0x20 && ascii <= 0x7E;
}

std::uint16_t WordForCharacter(std::uint8_t c) {
    if (auto stroke = KeyForCharacter(c))
        if (auto word = BiosKeyWord(stroke->first, stroke->second)) return *word;
    return c;  // scan code 0: as the BIOS stores a character made with Alt and the keypad digits
}

// Right Alt is AltGr on many layouts, and SDL reports both alike: it is AltGr when the key typed
// something other than its US character.
bool IsAltGr(PcKey key, std::uint16_t sdlMods, LockState locks, std::string_view text) {
    if (!(sdlMods & KMOD_RALT) || (sdlMods & (KMOD_LALT | KMOD_CTRL)) || text.empty()) return false;
    const auto us = BiosKeyWord(key, {.shift = (sdlMods & KMOD_SHIFT) != 0}, locks);
    if (!us || !TypesCharacter(*us)) return true;
    const char usCharacter = static_cast<char>(*us & 0xFF);
    return text != std::string_view(&usCharacter, 1);
}

}  // namespace

std::optional<PcKey> PcKeyAt(SDL_Scancode scancode) {
    for (const KeyPosition& position : kPositions)
        if (position.scancode == scancode) return position.key;
    return std::nullopt;
}

std::uint8_t ShiftStateFor(std::uint16_t sdlMods) {
    std::uint8_t state = 0;
    for (const StateBit& bit : kStateBits)
        if (sdlMods & bit.sdlMods) state |= bit.flag;
    return state;
}

WindowKey KeyDown(SDL_Scancode scancode, std::uint16_t sdlMods, std::string_view text) {
    const auto key = PcKeyAt(scancode);
    if (!key) return {TypedText(text)};
    if (*key == F11) return {{}, true};
    if (IsPaste(scancode, sdlMods)) return {.words = {}, .paste = true};
    const LockState locks{(sdlMods & KMOD_CAPS) != 0, (sdlMods & KMOD_NUM) != 0};
    const bool alt = (sdlMods & KMOD_ALT) && !IsAltGr(*key, sdlMods, locks, text);
    const Modifiers mods{(sdlMods & KMOD_SHIFT) != 0, (sdlMods & KMOD_CTRL) != 0, alt};
    const auto word = BiosKeyWord(*key, mods, locks);
    if (!word) return {};
    if (!TypesCharacter(*word)) return {{*word}};
    const auto typed = Cp437FromUtf8(text);
    if (typed.empty()) return {};  // a dead key, or a character the code page lacks
    WindowKey result{{static_cast<std::uint16_t>((*word & 0xFF00) | typed.front())}};
    for (auto c = std::next(typed.begin()); c != typed.end(); ++c) result.words.push_back(WordForCharacter(*c));
    return result;
}

std::vector<std::uint16_t> WheelKeys(int notches) {
    const auto word = BiosKeyWord(notches > 0 ? Up : Down, {}, {});
    return std::vector<std::uint16_t>(static_cast<std::size_t>(notches < 0 ? -notches : notches), word.value_or(0));
}

std::vector<std::uint16_t> TypedText(std::string_view text) {
    std::vector<std::uint16_t> words;
    for (std::uint8_t c : Cp437FromUtf8(text)) words.push_back(WordForCharacter(c));
    return words;
}

}  // namespace ravelton::platform
