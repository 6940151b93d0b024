#include "ui/check_range.h"

#include "app/program.h"
#include "ui/numbers.h"

namespace ravelton {

bool CheckRange(Program& program, std::string_view text, std::int64_t lo, std::int64_t hi, TrailingText trailing) {
    if (text.empty()) return false;
    const auto length = static_cast<std::size_t>(NumberLength(text));
    if (length == 0 || (trailing == TrailingText::Refused && length != text.size())) {
        program.Beep();
        program.Alert(3, "||Input Error, not numeric!", 1, "Abort");
        return false;
    }
    // Saturating, so a huge entry counts as out of range rather than wrapping into it.
    std::int64_t v = TruncToInt64(TextValue(text));
    if (lo <= v && v <= hi) return true;
    program.Beep();
    program.Alert(3, "||Out of Range ...", 1, "Abort");
    return false;
}

}  // namespace ravelton
