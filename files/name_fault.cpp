#include "files/name_fault.h"

namespace ravelton {
namespace {

// What DOS refuses in a name besides control characters.
constexpr std::string_view kRefused = "\"*+,/:;<=>?[\\]| ";

struct CaseFold {
    unsigned char lower, upper;
};
// The small letters the chooser lists for the code page 437 capitals, folded back.
constexpr CaseFold kFolds[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
                               {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};

char Upper(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 'a' + 'A');
    for (const CaseFold& f : kFolds)
        if (u == f.lower) return static_cast<char>(f.upper);
    return c;
}

// " AME1.BIN" as the user should read it: in quotes, so its blanks show.
std::string Quoted(const std::string& name) { return "'" + name + "'"; }

constexpr const char* kSectorsLine = "|Its bytes are in the Sector Editor.";

}  // namespace

NameFault DosNameFault(std::string_view found) {
    if (found.find_first_not_of(' ') == std::string_view::npos) return NameFault::Blank;
    if (found == "..") return NameFault::None;
    if (found.find(' ') != std::string_view::npos) return NameFault::Blanks;
    std::size_t dot = found.find('.');
    if (dot != std::string_view::npos && found.find('.', dot + 1) != std::string_view::npos) return NameFault::NotADosName;
    if (dot == 0) return NameFault::NotADosName;  // no base name
    for (char c : found) {
        if (static_cast<unsigned char>(c) < 0x20 || kRefused.find(c) != std::string_view::npos) return NameFault::NotADosName;
    }
    return NameFault::None;
}

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = Upper(c);
    return folded;
}

std::string NameFaultText(NameFault fault, std::string_view found) {
    const std::string name = Quoted(std::string(found));
    switch (fault) {
        case NameFault::None: return {};
        case NameFault::Blank:
            return std::string("||This entry's name is all blanks:|DOS opens by name, so it cannot open it.") + kSectorsLine;
        case NameFault::Blanks:
            return "||The name " + name + " holds a blank:|DOS opens by name and takes none there," +
                   "|so it cannot open this entry." + kSectorsLine;
        case NameFault::NotADosName:
            return "||The name " + name + " is not one DOS takes:|DOS opens by name, so it cannot open it." + kSectorsLine;
        case NameFault::SameName:
            return "||Another entry is also named " + name + ":|DOS opens only the first by that name." + kSectorsLine;
        case NameFault::VolumeLabel: return "||" + name + " is the volume label, not a file:|it has no bytes to edit.";
    }
    return {};
}

}  // namespace ravelton
