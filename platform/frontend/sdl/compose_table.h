#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/unique_fd.h"

namespace ravelton::platform {

// The lines of a compose table (the X input method's, in UTF-8) that can give the program a
// character: the sequences whose text is all in code page 437, and every line not understood
// here (includes, sequences giving a keysym or text with escapes) as it stands. Comments,
// blank lines and the sequences for other characters are left out.
std::string Cp437ComposeLines(std::string_view table);

// The X locale directories, in the order Xlib searches them: those XLOCALEDIR names (a process
// running with another user's rights ignores it, as Xlib does), then Xlib's own.
std::vector<std::string> XLocaleDirectories();

// The compose table X's input method reads for the locale named (its LC_CTYPE name, such as
// C.UTF-8 or de_DE.utf8), found as Xlib finds it in its locale files: the name through
// locale.alias, then the table for it through compose.dir, directory by directory. nullopt
// when no directory names one that can be read.
std::optional<std::string> LocaleComposeTable(const std::string& locale, const std::vector<std::string>& directories);

// The lines of the table at `path` that Cp437ComposeLines keeps, in a file of their own in
// memory (closed on exec): the input method reads that instead, since reading the whole table,
// thousands of sequences for characters the code page lacks, is most of a window's start-up.
// A sequence for such a character then ends at its first key that no code-page sequence has,
// as a mistyped sequence does. Invalid when the table cannot be read.
UniqueFd Cp437ComposeFile(const std::string& path);

}  // namespace ravelton::platform
