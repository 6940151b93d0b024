#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/pc_keys.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

struct KeyStroke {
    PcKey key;
    Modifiers mods;
    bool operator==(const KeyStroke&) const = default;
};

// One command of a headless run script.
struct ScriptLine {
    enum class Kind { Key, KeyWord, Type, Click, Press, Release, Move, Wait, Shot, At, Shift, Close, Clock };
    Kind kind = Kind::Key;
    int lineNumber = 0;           // from 1
    std::vector<KeyStroke> keys;  // one for Key, one a character for Type
    std::uint16_t keyWord = 0;    // KeyWord: the BIOS key word itself
    int x = 0, y = 0;             // Click, Press, Move
    bool right = false;           // the right button (Click, Press, Release)
    std::uint32_t ticks = 0;      // Wait
    std::string path;             // Shot
    bool refused = false;         // Key, KeyWord: the key met a full buffer (a recording's)
    std::uint64_t step = 0;       // At: the machine's step
    std::int64_t micros = 0;      // At: its machine time; Clock: the local time
    std::uint8_t shiftFlags = 0;  // Shift
    bool asks = false;            // Close: with unwritten changes the program asks first
    bool operator==(const ScriptLine&) const = default;
};

struct ScriptError {
    int lineNumber = 0;
    std::string message;  // "line 4: unknown key 'F13'"
};

// The longest line a script may hold, its line end not counted: a longer one is refused.
inline constexpr std::size_t kMaxScriptLineBytes = std::size_t{1} << 20;

// Parses a whole script: one command a line, blank lines and # comment lines skipped, LF or
// CRLF line ends. Any bad line makes the result its error (the first one), nothing partial;
// what the message quotes from the line is made printable.
//   key [Shift+][Ctrl+][Alt+]NAME    NAME as KeyByName
//   keyword HHHH                     a BIOS key word no key name gives (a layout's character)
//   type TEXT                        every character after the one blank, typed
//   click X Y [right] | press X Y [right] | release [right] | move X Y    X 0..639, Y 0..479
//   wait N                           N timer ticks, 0..10000000
//   shot FILE.png                    the rest of the line
// and what a recording of the window writes:
//   at STEP SECONDS                  what follows is taken at the machine's STEP-th wait or spin,
//                                    SECONDS (up to 6 decimals) after the start
//   refused key ... | refused keyword HHHH   a key the full key buffer refused with a beep
//   shift HH                         the real modifier and lock keys' state at 0040:0017
//   close                            the run ends as the window's close ends it: the window
//                                    closed with nothing unwritten, or the terminal's signal
//   close ask                        the window was closed with unwritten changes: the program
//                                    asks whether to lose them
//   clock YYYY-MM-DD HH:MM:SS[.ffffff]   the clock shows this local time from here (the host's
//                                    clock was set or its zone changed)
Expected<std::vector<ScriptLine>, ScriptError> ParseScript(std::string_view text);

}  // namespace ravelton::platform
