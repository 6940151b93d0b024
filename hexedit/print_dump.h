#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ravelton {

class Program;

// What the printed header adds after the title: the page's offset, the sector's region label,
// or the file's length.
enum class PrintKind { Memory = 1, Sector = 2, File = 3 };

// True when the first selected parallel printer reports itself not busy.
bool PrinterReady(Program& program);

// Prints the page on screen to LPT1: a header naming it (detail is the sector's region label or
// the file's length) and 32 lines of 74 characters.
void PrintDump(Program& program, std::string_view title, PrintKind kind, std::string_view detail);

// One printed line of the page: offset, 16 bytes in hexadecimal, 16 characters.
std::string PrintedLine(const std::uint8_t* bytes, std::uint32_t offset);

}  // namespace ravelton
