#include "app/program.h"
#include "hexedit/editing.h"
#include "hexedit/editor_kind.h"
#include "ui/chirp.h"

namespace ravelton {

namespace {

// Something else changed the data since the page was read: the page goes over it only when the
// user says so. True to write.
EditorResult<bool> WriteOverOutsideChange(Program& program, EditorKind& kind, bool& failed) {
    const EditorKind::DiskCheck check = TRY(kind.CheckDisk(program));
    failed = check == EditorKind::DiskCheck::Failed;
    if (check != EditorKind::DiskCheck::Changed) return !failed;
    return program.Alert(3, "||The data on disk has changed|since this page was read!", 2, "_Cont|_Abort") == 1;
}

}  // namespace

EditorResult<> WriteBack(Program& program, EditorKind& kind) {
    if (!program.Editor().modifiedFlag) {
        program.Beep();
        program.Alert(3, "||No modification made!", 1, "_Abort");
        return {};
    }
    if (!TRY(kind.CanWrite(program))) return {};
    Chirp(program.Pc());
    bool checkFailed = false;
    bool write = program.Alert(3, kind.WriteQuestion(program), 1, "_Cont|_Abort") == 1;
    if (write) write = TRY(WriteOverOutsideChange(program, kind, checkFailed));
    if (write) {
        TRY(kind.Store(program));
    } else if (kind.BeepWhenWriteRefused() && !checkFailed) {
        program.Beep();
    }
    return {};
}

}  // namespace ravelton
