#include "ui/check_range.h"

#include "platform/screen/screen_layer.h"
#include "ui/alert.h"
#include "ui/numbers.h"
#include "ui/ui_context.h"

namespace ravelton {

bool CheckRange(const UiContext& ui, std::string_view text, std::int64_t lo, std::int64_t hi, TrailingText trailing) {
    if (text.empty()) return false;
    const auto length = static_cast<std::size_t>(NumberLength(text));
    if (length == 0 || (trailing == TrailingText::Refused && length != text.size())) {
        ui.Screen().Beep();
        Alert(ui.Screen(), ui.values, 3, "||Input Error, not numeric!", 1, "Abort");
        return false;
    }
    // Saturating, so a huge entry counts as out of range rather than wrapping into it.
    std::int64_t v = TruncToInt64(TextValue(text));
    if (lo <= v && v <= hi) return true;
    ui.Screen().Beep();
    Alert(ui.Screen(), ui.values, 3, "||Out of Range ...", 1, "Abort");
    return false;
}

}  // namespace ravelton
