#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/name_fault.h"

namespace ravelton {

// One listed directory entry: its 40-column line and its DOS attribute byte.
//   1-8 base name, 9 ".", 10-12 extension, 13-21 size (or "<DIR>" in 17-21, "0" in 21 for ".."),
//   23-30 MM/DD/YY, 32-39 HH:MM:SS.
struct ChooserEntry {
    std::string line;
    std::int32_t attribute = 0;
    std::string found;  // the name as find-first gave it
    NameFault fault = NameFault::None;
};

// What a find call left in the find area.
struct FoundEntry {
    std::string name;  // as DOS gives it, zero byte dropped
    std::uint8_t attribute = 0;
    std::uint16_t time = 0, date = 0;
    std::uint32_t size = 0;
};

inline constexpr std::uint8_t kVolumeBit = 0x08, kDirectoryBit = 0x10;
inline constexpr std::size_t kChooserTableSize = 2001;  // entries 0 to 2000
inline constexpr std::size_t kFillerUpTo = 25;          // short lists are filled up to this index
inline constexpr std::size_t kFillerWidth = 46;

// The name as listed: file names in lower case (code page 437 capitals too), directories as DOS
// gives them, blanks at either end removed.
std::string ListedName(const FoundEntry& found);
// The entry of a found name, or none for ".". A name with blanks in it is listed with them, so
// that its row shows it is not as DOS names are.
bool MakeEntry(const FoundEntry& found, ChooserEntry& entry);
// Marks, in the order find-first and find-next gave them, each entry that has the name of an
// earlier one (".." and the label aside), unless it has a fault already.
void MarkSameNames(std::vector<ChooserEntry>& found);
// The name a line stands for: "README.TXT" laid out in columns 1-12 back as one word.
std::string EntryName(std::string_view line);
// Sorts the real entries by their lines (byte values) and adds the filler entries of short lists.
void FinishTable(std::vector<ChooserEntry>& table);

}  // namespace ravelton
