#pragma once
#include <string>

namespace ravelton {

// The values start-up sets that the widgets of ui/ read: the title every alert begins with, the
// drives a drive button may name, and the keys the one-line entry knows.
struct UiValues {
    std::string programTitle;
    std::string availableDrives;
    std::string cursorKeyLetters;
    std::string escapeText;
};

}  // namespace ravelton
