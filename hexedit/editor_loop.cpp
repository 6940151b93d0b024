#include "app/program.h"
#include "hexedit/editing.h"
#include "hexedit/editor_input.h"
#include "hexedit/editor_kind.h"
#include "hexedit/editor_window.h"
#include "hexedit/find_command.h"
#include "hexedit/print_dump.h"
#include "platform/screen/screen_layer.h"
#include "ui/drawing.h"

namespace ravelton {
namespace {

bool AsksDiscardCheck(EditorCommand command) {
    switch (command) {
        case EditorCommand::Print:
        case EditorCommand::Write:
        case EditorCommand::Convert:
        case EditorCommand::EditHex:
        case EditorCommand::EditChar:
        case EditorCommand::Find:  // asks once it has a pattern
        case EditorCommand::FindNext: return false;
        default: return true;
    }
}

// Runs one command; false when it closed the editor.
EditorResult<bool> Run(Program& program, EditorKind& kind, const EditorAction& action, FindSpot& spot) {
    ClearFound(program, spot);
    if (action.flash) {
        Rect r = ButtonRect(*action.flash);
        FlashButton(program.Pc(), r.x1, r.y1, r.x2, r.y2);
    }
    if (AsksDiscardCheck(action.command)) {
        if (!DiscardCheck(program)) return true;
        // The view moves: the next find starts from the page shown.
        spot.hit.reset();
    }
    switch (action.command) {
        case EditorCommand::Close: return false;
        case EditorCommand::Goto:
            kind.Goto(program);
            TRY(kind.RefillPage(program));
            break;
        case EditorCommand::Print:
            PrintDump(program, kind.PrintTitle(program), kind.Printing(), kind.PrintDetail(program));
            break;
        case EditorCommand::Write: TRY(WriteBack(program, kind)); break;
        case EditorCommand::Convert: ConvertNumber(program); break;
        case EditorCommand::Find:
        case EditorCommand::FindNext: TRY(FindCommand(program, kind, spot, action.command == EditorCommand::Find)); break;
        case EditorCommand::EditHex:
        case EditorCommand::EditChar:
            ByteEntry(program, action.command == EditorCommand::EditHex, action.x, action.y);
            DrawDump(program);
            break;
        default:  // the movements
            if (kind.Move(program, action.command)) program.Beep();
            TRY(kind.RefillPage(program));
            break;
    }
    return true;
}

}  // namespace

std::optional<EditorButton> ButtonOfCommand(EditorCommand command) {
    struct Entry {
        EditorCommand command;
        EditorButton button;
    };
    static constexpr Entry kButtons[] = {
        {EditorCommand::Close, EditorButton::CloseBox},    {EditorCommand::Write, EditorButton::Write},
        {EditorCommand::Print, EditorButton::Print},       {EditorCommand::Goto, EditorButton::Goto},
        {EditorCommand::Convert, EditorButton::Convert},   {EditorCommand::RowUp, EditorButton::RowUp},
        {EditorCommand::RowDown, EditorButton::RowDown},   {EditorCommand::PageUp, EditorButton::PageUp},
        {EditorCommand::PageDown, EditorButton::PageDown},
    };
    for (const Entry& e : kButtons)
        if (e.command == command) return e.button;
    return std::nullopt;
}

EditorResult<> RunEditor(Program& program, EditorKind& kind) {
    program.Values().exitRequested = false;
    program.Editor().modifiedFlag = false;
    if (!kind.Open(program)) return {};
    platform::ScreenLayer& screen = program.Screen();
    // Closing the window while the page holds unwritten changes asks the editors' own question first.
    EditBuffer& buffer = program.Editor();
    screen.SetUnsavedWork([&buffer] { return buffer.modifiedFlag; }, [&program] { return DiscardCheck(program); });
    // However the loop is left, by a failure too, the question goes with it.
    struct QueryGuard {
        platform::ScreenLayer& screen;
        ~QueryGuard() { screen.SetUnsavedWork(nullptr, nullptr); }
    } guard{screen};
    DrawEditorWindow(program, kind.Title());
    TRY(kind.RefillPage(program));
    FindSpot spot;
    for (bool open = !kind.Ended(); open; open = open && !kind.Ended()) {
        if (std::uint16_t word = screen.PollKeyWord()) {
            if (auto command = KeyCommand(static_cast<std::uint8_t>(word >> 8))) {
                open = TRY(Run(program, kind, {*command, kind.KeyFlash(*command)}, spot));
                continue;
            }
        }
        // No key gave a command: the mouse is read once, its buttons first: the place is the
        // one they were read at.
        const int buttons = screen.MouseButtons();
        MouseOutcome mouse = MouseCommand(screen.MouseX(), screen.MouseY(), buttons);
        if (mouse.action) open = TRY(Run(program, kind, *mouse.action, spot));
        else if (mouse.redrawDump) {
            ClearFound(program, spot);
            DrawDump(program);
        }
    }
    screen.ClearDesktop();
    return {};
}

}  // namespace ravelton
