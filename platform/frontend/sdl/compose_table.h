#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/frontend/sdl/environment.h"
#include "platform/host/unique_fd.h"

namespace ravelton::platform {

// The lines of a compose table (the X input method's, in UTF-8) that can give the program a
// character: the sequences whose text is all in code page 437, and every line not understood
// here (includes, sequences giving a keysym or text with escapes) as it stands. Comments,
// blank lines and the sequences for other characters are left out.
std::string Cp437ComposeLines(std::string_view table);

// For as long as this lives (SDL's video start, where X's input method is opened), the input
// method reads a compose table in memory holding only the locale table's lines that
// Cp437ComposeLines keeps: reading the whole table, thousands of sequences for characters the
// code page lacks and the program could not take, is most of a window's start-up. A sequence
// for such a character now ends at its first key that no code-page sequence has, as a mistyped
// sequence does. A table of the user's own (XCOMPOSEFILE, ~/.XCompose), a locale whose text is
// not UTF-8, or an Xlib that does not say where the locale's table is, is left alone.
class Cp437ComposeTable {
public:
    Cp437ComposeTable();
    Cp437ComposeTable(const Cp437ComposeTable&) = delete;
    Cp437ComposeTable& operator=(const Cp437ComposeTable&) = delete;

    bool InUse() const { return table_.Valid(); }

private:
    UniqueFd table_;
    std::optional<EnvironmentOverride> file_, cache_;
};

}  // namespace ravelton::platform
