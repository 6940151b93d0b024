#include "files/chooser_entry.h"

#include <algorithm>
#include <set>

namespace ravelton {
namespace {

struct CaseFold {
    unsigned char upper, lower;
};
// The code page 437 capitals that have a small letter in the same page.
constexpr CaseFold kFolds[] = {{0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84}, {0x8F, 0x86},
                               {0x80, 0x87}, {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4}};

char Lower(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u - 'A' + 'a');
    for (const CaseFold& f : kFolds)
        if (u == f.upper) return static_cast<char>(f.lower);
    return c;
}

std::string_view Trim(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The number's last `width` digits, zero-padded or right-aligned in blanks.
std::string Digits(std::uint32_t n, std::size_t width, char pad) {
    std::string text = std::to_string(n);
    if (text.size() > width) return text.substr(text.size() - width);
    return std::string(width - text.size(), pad) + text;
}

void Put(std::string& line, std::size_t column, std::string_view text) { line.replace(column - 1, text.size(), text); }

std::string ListedForm(std::string name, std::uint8_t attribute) {
    if ((attribute & kDirectoryBit) == 0) std::transform(name.begin(), name.end(), name.begin(), Lower);
    return name;
}

}  // namespace

std::string ListedName(const FoundEntry& found) { return ListedForm(std::string(Trim(found.name)), found.attribute); }

bool MakeEntry(const FoundEntry& found, ChooserEntry& entry) {
    std::string name = ListedName(found);
    if (name == ".") return false;
    entry.found = found.name;
    entry.fault = (found.attribute & kVolumeBit) ? NameFault::VolumeLabel : DosNameFault(found.name);
    if (entry.fault == NameFault::Blanks) {
        std::string_view stored = found.name;
        name = ListedForm(std::string(stored.substr(0, stored.find_last_not_of(' ') + 1)), found.attribute);
    }
    entry.attribute = found.attribute;
    entry.line.assign(40, ' ');
    bool dotDot = name == "..";
    std::size_t dot = name.find('.');
    // DOS names are 8.3; anything longer is cut so it cannot run into the size columns.
    if (dot != std::string::npos && !dotDot) {
        Put(entry.line, 1, name.substr(0, std::min<std::size_t>(dot, 8)));
        Put(entry.line, 9, name.substr(dot, 4));
    } else {
        Put(entry.line, 1, name.substr(0, 12));
    }
    if (dotDot) Put(entry.line, 21, "0");
    else if (found.attribute & kDirectoryBit) Put(entry.line, 17, "<DIR>");
    else Put(entry.line, 13, Digits(found.size, 9, ' '));
    unsigned month = (found.date >> 5) & 0x0F, day = found.date & 0x1F, year = (found.date >> 9) + 80u;
    Put(entry.line, 23, Digits(month, 2, '0') + "/" + Digits(day, 2, '0') + "/" + Digits(year, 2, '0'));
    unsigned hours = found.time >> 11, minutes = (found.time >> 5) & 0x3F, seconds = 2u * (found.time & 0x1F);
    Put(entry.line, 32, Digits(hours, 2, '0') + ":" + Digits(minutes, 2, '0') + ":" + Digits(seconds, 2, '0'));
    return true;
}

std::string EntryName(std::string_view line) {
    std::string_view first12 = line.substr(0, std::min<std::size_t>(line.size(), 12));
    if (first12.size() < 10 || first12[9] == ' ') return std::string(Trim(first12));
    std::string base(Trim(first12.substr(0, 8)));
    return base + "." + std::string(Trim(first12.substr(9, 3)));
}

void MarkSameNames(std::vector<ChooserEntry>& found) {
    std::set<std::string> seen;
    for (ChooserEntry& entry : found) {
        if (entry.fault != NameFault::None || entry.found == "..") continue;
        if (!seen.insert(FoldedName(entry.found)).second) entry.fault = NameFault::SameName;
    }
}

void FinishTable(std::vector<ChooserEntry>& table) {
    // std::string compares its characters as unsigned bytes, as the listing wants.
    std::sort(table.begin(), table.end(), [](const ChooserEntry& a, const ChooserEntry& b) { return a.line < b.line; });
    while (table.size() <= kFillerUpTo) table.push_back({std::string(kFillerWidth, ' '), 0, {}, NameFault::None});
}

}  // namespace ravelton
