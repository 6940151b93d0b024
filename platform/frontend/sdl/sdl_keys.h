#pragma once
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/devices/pc_keys.h"

namespace ravelton::platform {

// The PC key at a host key's position (SDL scan codes name positions on a US keyboard);
// nullopt for keys a 101-key keyboard does not have.
std::optional<PcKey> PcKeyAt(SDL_Scancode scancode);

// The shift-state byte at 0040:0017 for SDL's modifier and lock state (Insert left out: it is
// the BIOS's own toggle). AltGr is a layout's third level, not Alt.
std::uint8_t ShiftStateFor(std::uint16_t sdlMods);

// What a key going down (or repeating) in the window does.
struct WindowKey {
    std::vector<std::uint16_t> words;  // BIOS key words for the key buffer, in order
    bool toggleFullscreen = false;     // F11: the window's own, the program never sees it
    bool paste = false;                // Shift+Insert, Ctrl+Shift+V: the clipboard is typed instead
};

// A key went down with the modifiers held; text is what the host's layout typed for it (UTF-8,
// empty when it typed nothing). A key that types a character gives the layout's character, if
// code page 437 has it, with the key's scan code; one that typed nothing (a dead key) gives no
// word. Other keys, and any key with Ctrl or Alt, give the word a 101-key BIOS gives.
WindowKey KeyDown(SDL_Scancode scancode, std::uint16_t sdlMods, std::string_view text);

// The wheel turned by notches (up positive): the Up or Down key once a notch, as a 1995
// program scrolls.
std::vector<std::uint16_t> WheelKeys(int notches);

// Text that came without a key of its own (an input method, a compose sequence): each code page
// 437 character as the US key that types it, else with scan code 0.
std::vector<std::uint16_t> TypedText(std::string_view text);

}  // namespace ravelton::platform
