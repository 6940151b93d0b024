#pragma once

namespace ravelton {

enum class EditorCommand {
    Close,
    RowUp,
    RowDown,
    StepUp,
    StepDown,
    PageUp,
    PageDown,
    Home,
    End,
    Goto,
    Print,
    Write,
    Convert,
    EditHex,
    EditChar,
    Find,
    FindNext
};

// The buttons of the editor window, each with the rectangle it is drawn in.
enum class EditorButton { CloseBox, StepUp, StepDown, RowDown, RowUp, PageUp, PageDown, Goto, Print, Write, Convert };

}  // namespace ravelton
