#include "platform/storage/short_names.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace ravelton::platform {
namespace {

// The characters of a DOS name: capitals, digits and these marks.
constexpr std::array<bool, 256> kAllowed = [] {
    std::array<bool, 256> allowed{};
    for (int c = 'A'; c <= 'Z'; ++c) allowed[c] = true;
    for (int c = '0'; c <= '9'; ++c) allowed[c] = true;
    for (unsigned char c : std::string_view("!#$%&'()-@^_`{}~")) allowed[c] = true;
    return allowed;
}();

bool AllowedCharacter(char c) { return kAllowed[static_cast<unsigned char>(c)]; }

// Only ASCII letters have a capital here: host names are bytes, not text of a locale.
char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperCase(c);
    return out;
}

// The alias's letters: what DOS allows, everything else as "_", blanks and dots dropped; at
// most `limit` of them into `out`. Gives how many.
std::size_t AliasPart(std::string_view text, char* out, std::size_t limit) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size() && length < limit; ++i) {
        auto u = static_cast<unsigned char>(text[i]);
        if (u == ' ' || u == '.') continue;
        if (u >= 0x80) {
            // One "_" for the whole multi-byte character.
            while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
            out[length++] = '_';
            continue;
        }
        char c = UpperCase(static_cast<char>(u));
        out[length++] = AllowedCharacter(c) ? c : '_';
    }
    return length;
}

// The real 8.3 names taken so far, to find case twins in a big directory quickly: open
// addressing over the names packed into two words (an 8.3 name is at most 12 bytes, none zero).
class ShortNameSet {
public:
    explicit ShortNameSet(std::size_t count) : slots_(std::bit_ceil(2 * count + 2)) {}

    // False when the name was in already.
    bool Insert(std::string_view name) {
        Packed key;
        std::memcpy(&key, name.data(), std::min(name.size(), sizeof key));
        std::uint64_t mixed = (key.low ^ (key.high * 0x9E3779B97F4A7C15u)) * 0xC2B2AE3D27D4EB4Fu;
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(mixed ^ (mixed >> 29)) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == key) return false;
            if (slots_[i] == Packed{}) {
                slots_[i] = key;
                return true;
            }
        }
    }

private:
    struct Packed {
        std::uint64_t low = 0, high = 0;
        bool operator==(const Packed&) const = default;
    };
    std::vector<Packed> slots_;
};

// The parts an alias is made of: NAME~N.EXT, with as much of the name as leaves room for N.
struct AliasParts {
    std::array<char, 6> name{};  // six characters at most, the most any number leaves
    std::array<char, 3> extension{};
    std::size_t nameLength = 0, extensionLength = 0;
    bool operator==(const AliasParts&) const = default;
    std::string_view Extension() const { return {extension.data(), extensionLength}; }
    // The base for a number of this many digits: the name cut to leave room for "~N".
    std::string_view Base(int digits) const {
        if (nameLength == 0) return "_";
        return std::string_view(name.data(), nameLength).substr(0, static_cast<std::size_t>(8 - std::min(digits + 1, 7)));
    }
};

AliasParts PartsOf(std::string_view host) {
    std::string_view trimmed = host;
    while (!trimmed.empty() && trimmed.front() == '.') trimmed.remove_prefix(1);
    std::size_t dot = trimmed.rfind('.');
    std::string_view stem = dot == std::string_view::npos ? trimmed : trimmed.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : trimmed.substr(dot + 1);
    AliasParts parts;
    parts.nameLength = AliasPart(stem, parts.name.data(), parts.name.size());
    parts.extensionLength = AliasPart(ext, parts.extension.data(), parts.extension.size());
    return parts;
}

std::string Alias(std::string_view base, int number, std::string_view extension) {
    char text[32];
    std::size_t length = base.copy(text, base.size());
    text[length++] = '~';
    length = static_cast<std::size_t>(std::to_chars(text + length, text + sizeof text, number).ptr - text);
    if (!extension.empty()) {
        text[length++] = '.';
        length += extension.copy(text + length, extension.size());
    }
    return std::string(text, length);
}

// The names that try the same aliases in the same order: one base, one extension, numbers of
// one length. An alias reads back as its series and number (the number runs from the last "~"
// to the dot), so two series never make the same alias: a series' numbers are taken only by
// its own aliases and by real 8.3 names of the same shape.
struct Series {
    explicit Series(int first) : next(first) {}
    int next;                // every number below it is taken
    std::vector<int> held;   // the numbers real names hold, in increasing order
    std::size_t passed = 0;  // how many of them lie below next

    // The lowest free number below `end`, now taken; 0 when none is left.
    int Take(int end) {
        for (; passed < held.size() && held[passed] <= next; ++passed)
            if (held[passed] == next) ++next;
        return next < end ? next++ : 0;
    }
};

std::string SeriesKey(std::string_view base, std::string_view extension, std::size_t digits) {
    std::string key(base);
    key += '.';
    key += extension;
    key += '.';
    key += static_cast<char>('0' + digits);
    return key;
}

// For a real 8.3 name that an alias could equal ("LONGNA~1.TXT" is number 1 of LONGNA, TXT and
// one digit), its series and number; nothing for any other name.
std::optional<std::pair<std::string, int>> AsAlias(std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view stem = name.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    std::size_t tilde = stem.rfind('~');
    if (tilde == std::string_view::npos || tilde == 0) return std::nullopt;  // an alias's base is never empty
    std::string_view digits = stem.substr(tilde + 1);
    // No alias has a number with a leading zero.
    if (digits.empty() || digits[0] == '0') return std::nullopt;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return std::pair{SeriesKey(stem.substr(0, tilde), extension, digits.size()), number};
}

int Power10(int exponent) {
    int power = 1;
    while (exponent-- > 0) power *= 10;
    return power;
}

int LowestOfLength(int number) {
    int low = 1;
    while (low <= number / 10) low *= 10;
    return low;
}

}  // namespace

bool IsShortName(std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view stem = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (stem.empty() || stem.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (char c : stem)
        if (!AllowedCharacter(c)) return false;
    for (char c : ext)
        if (!AllowedCharacter(c)) return false;
    return true;
}

std::vector<std::string> ShortNames(const std::vector<std::string_view>& hostNames) {
    std::vector<std::string> names(hostNames.size());
    constexpr std::size_t kLongest = 12;  // "NAMENAME.EXT"
    std::size_t fitting = 0;
    for (std::string_view host : hostNames) fitting += host.size() <= kLongest ? 1 : 0;
    ShortNameSet real(fitting);
    std::unordered_map<std::string, Series> series;
    // First every host name that is a DOS name already; the first of case twins keeps it.
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        if (hostNames[i].size() > kLongest) continue;
        std::string upper = Upper(hostNames[i]);
        if (!IsShortName(upper) || !real.Insert(upper)) continue;
        if (auto alias = AsAlias(upper))
            series.try_emplace(alias->first, LowestOfLength(alias->second)).first->second.held.push_back(alias->second);
        names[i] = std::move(upper);
    }
    for (auto& [key, s] : series) std::sort(s.held.begin(), s.held.end());
    // Then every other name takes the lowest number whose alias is free, in byte order of the
    // host names, so no alias is tried twice. Names in byte order come in runs of the same
    // parts: a run goes on in the series where its last name found its number (the shorter
    // numbers are used up, and stay so).
    AliasParts last;
    int lastDigits = 1;
    Series* lastSeries = nullptr;
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        if (!names[i].empty()) continue;
        AliasParts parts = PartsOf(hostNames[i]);
        bool sameRun = lastSeries && parts == last;
        int digits = sameRun ? lastDigits : 1;
        for (int low = Power10(digits - 1);; ++digits, low *= 10) {
            std::string_view base = parts.Base(digits);
            Series& s =
                sameRun && digits == lastDigits
                    ? *lastSeries
                    : series.try_emplace(SeriesKey(base, parts.Extension(), static_cast<std::size_t>(digits)), low).first->second;
            if (int number = s.Take(low * 10)) {
                names[i] = Alias(base, number, parts.Extension());
                lastSeries = &s;
                break;
            }
        }
        lastDigits = digits;
        last = parts;
    }
    return names;
}

std::vector<std::string> ShortNames(const std::vector<std::string>& hostNames) {
    return ShortNames(std::vector<std::string_view>(hostNames.begin(), hostNames.end()));
}

std::string NormaliseDosName(std::string_view name) {
    std::string upper = Upper(name);
    while (!upper.empty() && (upper.back() == '.' || upper.back() == ' ')) upper.pop_back();
    return upper;
}

}  // namespace ravelton::platform
