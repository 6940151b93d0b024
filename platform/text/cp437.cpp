#include "platform/text/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/text/cp437_table.h"
#include "platform/text/utf8.h"

namespace ravelton::platform {
namespace {

// Every byte by its character, sorted for a binary search.
using ByCharacter = std::array<std::pair<char32_t, std::uint8_t>, 0x100>;
constexpr ByCharacter SortedByCharacter() {
    ByCharacter table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte)
        table[byte] = {kCp437ToUnicode[byte], static_cast<std::uint8_t>(byte)};
    std::sort(table.begin(), table.end());
    return table;
}
constexpr ByCharacter kByCharacter = SortedByCharacter();

// The byte a keyboard types for the character: printable ASCII or the upper half.
std::optional<std::uint8_t> TypedByte(char32_t character) {
    const auto byte = Cp437Byte(character);
    if (!byte || (*byte < 0x80 && (*byte < 0x20 || *byte == 0x7F))) return std::nullopt;
    return byte;
}

}  // namespace

char32_t Cp437Character(std::uint8_t byte) {
    const char32_t c = kCp437ToUnicode[byte];
    return c == 0 ? U' ' : c;
}

std::optional<std::uint8_t> Cp437Byte(char32_t character) {
    const auto found =
        std::lower_bound(kByCharacter.begin(), kByCharacter.end(), std::pair<char32_t, std::uint8_t>{character, 0});
    if (found != kByCharacter.end() && found->first == character) return found->second;
    return std::nullopt;
}

std::string Utf8FromCp437(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        out += byte < 0x80 ? std::string(1, c) : Utf8(Cp437Character(byte));
    }
    return out;
}

std::vector<std::uint8_t> Cp437FromUtf8(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    while (!text.empty()) {
        const auto character = ReadUtf8(text);
        text.remove_prefix(character ? character->length : 1);
        if (character)
            if (const auto byte = TypedByte(character->point)) bytes.push_back(*byte);
    }
    return bytes;
}

bool AllInCp437(std::string_view text) {
    while (!text.empty()) {
        const auto character = ReadUtf8(text);
        if (!character || !TypedByte(character->point)) return false;
        text.remove_prefix(character->length);
    }
    return true;
}

}  // namespace ravelton::platform
