#pragma once
#include <cstdint>
#include <string_view>

namespace ravelton {

struct UiContext;

// What follows the number: ignored where a position is asked for, refused where the value is
// stored, so "4A" is never taken as 4.
enum class TrailingText { Ignored, Refused };

// True when the text begins with a number whose value, truncated toward zero, lies in lo..hi.
// An empty text is a silent cancel; a text without a number (or, when refused, with anything
// after it) or a value out of range beeps and tells the user in an alert.
bool CheckRange(const UiContext& ui, std::string_view text, std::int64_t lo, std::int64_t hi,
                TrailingText trailing = TrailingText::Ignored);

}  // namespace ravelton
