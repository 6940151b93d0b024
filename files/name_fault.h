#pragma once
#include <string>
#include <string_view>

namespace ravelton {

// Why DOS cannot open a listed entry by the name the chooser would hand it. DOS opens by name:
// a name it refuses in a path (blanks, a second dot, the marks it keeps for itself) cannot be
// opened, and of two entries with one name only the first is ever found.
enum class NameFault {
    None,
    Blank,        // the stored name is blanks only
    Blanks,       // a blank in the name: a leading one cannot even be typed, yet find-first gives it
    NotADosName,  // a character DOS refuses in a name, or more than one dot
    SameName,     // an earlier entry of the directory has this name
    VolumeLabel,  // the label: listed like a file, but no file
};

// The fault of a name as find-first gave it (zero byte dropped, nothing trimmed).
NameFault DosNameFault(std::string_view found);

// The name in the form DOS compares names in: ASCII and the code page 437 letters the chooser
// lists in lower case, in capitals.
std::string FoldedName(std::string_view name);

// The alert's lines, after the program title, for an entry that cannot be opened: what is wrong
// and where its bytes are. Empty for NameFault::None.
std::string NameFaultText(NameFault fault, std::string_view found);

}  // namespace ravelton
