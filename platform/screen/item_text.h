#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ravelton::platform {

// A menu item or button label with its marks taken out: "_" before the hot letter, "\" before a
// character meant literally.
struct MarkedText {
    std::string shown;
    int hotIndex = -1;   // position in shown of the hot letter
    char hotLetter = 0;  // upper case
};
MarkedText ParseMarkedText(std::string_view text);

// Splits at "|" (a "\" keeps the next character, "|" included, in the piece with its "\").
std::vector<std::string> SplitBars(std::string_view text);

// Removes the "\" escapes of an alert line.
std::string Unescape(std::string_view text);

}  // namespace ravelton::platform
