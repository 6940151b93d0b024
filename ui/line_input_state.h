#pragma once
#include <cstdint>
#include <string>

namespace ravelton {

// What the one-line entry accepts as typed characters.
enum class InputFilter : std::int32_t {
    Anything = 0,   // any other value too
    Printable = 1,  // 20h..7Eh
    Decimal = 2,    // 0..9
    Hex = 3,        // hex digits and "$"
};

// The one-line entry's state, kept for the whole run. A caller sets the first six before each
// entry; inputText is also the result and stays until a caller sets it again.
struct LineInputState {
    std::string inputPrompt;
    std::int32_t inputX = 0, inputY = 0;  // the prompt's first cell; y its bottom row
    std::int32_t inputMaxLen = 0;
    InputFilter inputFilter = InputFilter::Anything;
    std::string inputText;
    std::int32_t editPos = 1;  // 1-based; length + 1 is the place after the last character
    std::string lastKey;       // empty, one character, or character 0 and the scan code
    // Ins toggles these; the mode holds from one entry to the next. Start-up sets insert mode.
    bool insertMode = true;
    std::string cursorGlyph = "_";  // "_" inserting, a full block overwriting
};

}  // namespace ravelton
