// Numbers in option values: digits only, so that "0x10", " 12", "+5" or "-0" are refused
// rather than read as something the user may not have meant.
#include <charconv>

#include "platform/frontend/launcher/options.h"

namespace ravelton::platform {

std::optional<std::uint32_t> ParseDigits(std::string_view text, int base, std::uint32_t max) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    // Unsigned, from_chars takes no sign, no blank and no prefix; it tells an overflow.
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || stop != end || error != std::errc{} || value > max) return std::nullopt;
    return value;
}

Expected<std::uint32_t, std::string> ParseNumberOption(const std::string& option, const std::string& text, std::uint32_t min,
                                                       std::uint32_t max) {
    const auto number = ParseDigits(text, 10, max);
    if (!number || *number < min)
        return Fail(option + ": expected a number from " + std::to_string(min) + " to " + std::to_string(max) + ", got '" + text +
                    "'");
    return *number;
}

}  // namespace ravelton::platform
