#include "platform/frontend/sdl/cp437_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/text/cp437_table.h"

namespace ravelton::platform {
namespace {

// One code point from the front of text, or nullopt for a broken sequence (one byte skipped).
std::optional<char32_t> NextCodePoint(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || static_cast<int>(text.size()) < length) {
        text.remove_prefix(1);
        return std::nullopt;
    }
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            text.remove_prefix(1);
            return std::nullopt;
        }
        point = point << 6 | (next & 0x3F);
    }
    text.remove_prefix(static_cast<std::size_t>(length));
    return point;
}

// 80h..FFh by their Unicode characters, sorted for a binary search.
using UpperHalf = std::array<std::pair<char32_t, std::uint8_t>, 0x80>;
constexpr UpperHalf SortedUpperHalf() {
    UpperHalf half{};
    for (std::size_t code = 0x80; code < 0x100; ++code)
        half[code - 0x80] = {kCp437ToUnicode[code], static_cast<std::uint8_t>(code)};
    std::sort(half.begin(), half.end());
    return half;
}
constexpr UpperHalf kUpperHalf = SortedUpperHalf();

std::optional<std::uint8_t> Cp437Byte(char32_t point) {
    if (point >= 0x20 && point <= 0x7E) return static_cast<std::uint8_t>(point);
    // The graphic forms of 01h..1Fh and 7Fh would reach the program as control codes.
    const auto found = std::lower_bound(kUpperHalf.begin(), kUpperHalf.end(), std::pair<char32_t, std::uint8_t>{point, 0});
    if (found != kUpperHalf.end() && found->first == point) return found->second;
    return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> Cp437FromUtf8(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    while (!text.empty()) {
        if (auto point = NextCodePoint(text))
            if (auto byte = Cp437Byte(*point)) bytes.push_back(*byte);
    }
    return bytes;
}

bool AllInCp437(std::string_view text) {
    while (!text.empty()) {
        const auto point = NextCodePoint(text);
        if (!point || !Cp437Byte(*point)) return false;
    }
    return true;
}

}  // namespace ravelton::platform
