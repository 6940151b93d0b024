#pragma once
#include <string>
#include <string_view>

#include "hexedit/editor_kind.h"
#include "ui/line_input_state.h"

namespace ravelton {

class Program;

// Asked before a modified page is left: true to go on (the edits are dropped), false to stay.
bool DiscardCheck(Program& program);

// A new value (byValue) or character for the byte clicked at (x, y).
void ByteEntry(Program& program, bool byValue, int x, int y);

// Write with its confirmations.
EditorResult<> WriteBack(Program& program, EditorKind& kind);

// Decimal to hexadecimal and back, shown in a box.
void ConvertNumber(Program& program);

// The one-line entry in the editor's info area.
std::string InfoAreaEntry(Program& program, std::string_view prompt, int x, int maxLength, InputFilter filter);

}  // namespace ravelton
