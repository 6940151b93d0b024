#include "platform/storage/short_names.h"

#include <cctype>
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace ravelton::platform {
namespace {

bool AllowedCharacter(char c) {
    static constexpr std::string_view kMarks = "!#$%&'()-@^_`{}~";
    auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || kMarks.find(c) != std::string_view::npos;
}

std::string Upper(std::string_view text) {
    std::string out;
    for (char c : text) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return out;
}

// The alias's letters: what DOS allows, everything else as "_", blanks and dots dropped.
std::string AliasPart(std::string_view text, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && out.size() < limit; ++i) {
        auto u = static_cast<unsigned char>(text[i]);
        if (u == ' ' || u == '.') continue;
        if (u >= 0x80) {
            // One "_" for the whole multi-byte character.
            while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
            out.push_back('_');
            continue;
        }
        char c = static_cast<char>(std::toupper(u));
        out.push_back(AllowedCharacter(c) ? c : '_');
    }
    return out;
}

// The parts an alias is made of: NAME~N.EXT, with as much of the name as leaves room for N.
struct AliasParts {
    std::string name;  // six characters at most, the most any number leaves
    std::string extension;
};

AliasParts PartsOf(std::string_view host) {
    std::string_view trimmed = host;
    while (!trimmed.empty() && trimmed.front() == '.') trimmed.remove_prefix(1);
    std::size_t dot = trimmed.rfind('.');
    std::string_view stem = dot == std::string_view::npos ? trimmed : trimmed.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : trimmed.substr(dot + 1);
    return {AliasPart(stem, 6), AliasPart(ext, 3)};
}

// The alias's base for a number of this many digits: the name cut to leave room for "~N".
std::string BaseFor(const AliasParts& parts, int digits) {
    std::string base = parts.name.substr(0, 8 - std::min(digits + 1, 7));
    return base.empty() ? "_" : base;
}

std::string Alias(const std::string& base, int number, const std::string& extension) {
    return base + "~" + std::to_string(number) + (extension.empty() ? "" : "." + extension);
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

std::vector<std::string> ShortNames(const std::vector<std::string>& hostNames) {
    std::vector<std::string> names(hostNames.size());
    std::unordered_set<std::string> taken;
    // First every host name that is a DOS name already; the first of case twins keeps it.
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        std::string upper = Upper(hostNames[i]);
        if (IsShortName(upper) && taken.insert(upper).second) names[i] = upper;
    }
    // Each name takes the lowest number whose alias is free. Names with the same base, extension
    // and length of number try the same aliases in the same order, so each such series keeps the
    // number below which all are taken: no alias is tried twice, and a directory of one prefix
    // costs no more than its sort.
    std::unordered_map<std::string, int> firstUntried;  // by base "." extension "." digits
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        if (!names[i].empty()) continue;
        AliasParts parts = PartsOf(hostNames[i]);
        for (int digits = 1, low = 1; names[i].empty(); ++digits, low *= 10) {
            std::string base = BaseFor(parts, digits);
            int& number = firstUntried.try_emplace(base + "." + parts.extension + "." + std::to_string(digits), low).first->second;
            for (; number < low * 10; ++number) {
                std::string alias = Alias(base, number, parts.extension);
                if (taken.insert(alias).second) {
                    names[i] = std::move(alias);
                    ++number;
                    break;
                }
            }
        }
    }
    return names;
}

std::string NormaliseDosName(std::string_view name) {
    std::string upper = Upper(name);
    while (!upper.empty() && (upper.back() == '.' || upper.back() == ' ')) upper.pop_back();
    return upper;
}

}  // namespace ravelton::platform
