#include "platform/storage/short_names.h"

#include <cctype>
#include <string_view>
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

std::string MakeAlias(std::string_view host, int number) {
    std::string_view trimmed = host;
    while (!trimmed.empty() && trimmed.front() == '.') trimmed.remove_prefix(1);
    std::size_t dot = trimmed.rfind('.');
    std::string_view stem = dot == std::string_view::npos ? trimmed : trimmed.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : trimmed.substr(dot + 1);
    std::string tail = "~" + std::to_string(number);
    std::string base = AliasPart(stem, 8 - std::min<std::size_t>(tail.size(), 7));
    if (base.empty()) base = "_";
    std::string extension = AliasPart(ext, 3);
    return base + tail + (extension.empty() ? "" : "." + extension);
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
    for (std::size_t i = 0; i < hostNames.size(); ++i) {
        if (!names[i].empty()) continue;
        for (int n = 1;; ++n) {
            std::string alias = MakeAlias(hostNames[i], n);
            if (taken.insert(alias).second) {
                names[i] = alias;
                break;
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
