#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelton {

class Program;

// The help text table: one entry per line, at most this many.
inline constexpr std::size_t kHelpTableSize = 401;
inline constexpr std::size_t kHelpPieceLength = 255;

// Splits the bytes of a text file into lines as the help viewer reads them. It is fed the file
// piece by piece; lines end at CR LF (a lone CR or LF ends one too), a longer line than 255
// characters goes on in the next entry, a Ctrl+Z ends the text, and the table stops filling at
// 401 entries.
class HelpLineReader {
public:
    // False once nothing more is taken (the table is full or the text ended).
    bool Feed(std::string_view bytes);
    // The lines read; the last one counts even without a line end.
    std::vector<std::string> Finish();

private:
    void EndLine();
    std::vector<std::string> lines_;
    std::string current_;
    bool afterCr_ = false;
    bool ended_ = false;
};

// Whether "ravelton.doc" is in the DOS current directory (DOS find-first, read-only attribute).
bool FindHelpFile(Program& program);
// Reads it into the table; nullopt when it cannot be opened after all.
std::optional<std::vector<std::string>> ReadHelpFile(Program& program);

}  // namespace ravelton
