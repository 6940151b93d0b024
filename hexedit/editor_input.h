#pragma once
#include <cstdint>
#include <optional>

#include "hexedit/editor_command.h"

namespace ravelton {

// A command the user gave, with the button it flashes and, for a byte, the click.
struct EditorAction {
    EditorCommand command;
    std::optional<EditorButton> flash;
    int x = 0, y = 0;
};

// The command of a key, by its scan code alone.
std::optional<EditorCommand> KeyCommand(std::uint8_t scanCode);

// What a mouse reading gives. redrawDump: a click in the dump band that does nothing else still
// has the dump drawn again.
struct MouseOutcome {
    std::optional<EditorAction> action;
    bool redrawDump = false;
};
MouseOutcome MouseCommand(int x, int y, int buttons);

}  // namespace ravelton
