#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "hexedit/editor_kind.h"

namespace ravelton {

class Program;

// The hit Find showed last in one run of an editor, and whether it is still marked on screen.
struct FindSpot {
    std::optional<std::uint64_t> hit;
    std::size_t length = 0;
    bool shown = false;
};

// F (ask) asks for a pattern, filled with the last one; F3 finds the next hit of the last
// pattern without asking. The search runs from one byte after the current hit, or from the
// first byte of the page, to the end of the object.
EditorResult<> FindCommand(Program& program, EditorKind& kind, FindSpot& spot, bool ask);
// Before the next command: the hit's highlight and its message leave the screen.
void ClearFound(Program& program, FindSpot& spot);

}  // namespace ravelton
