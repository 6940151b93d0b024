#include "app/program.h"
#include "hexedit/editing.h"
#include "hexedit/editor_kind.h"
#include "ui/chirp.h"

namespace ravelton {

namespace {

// Something else changed the data since the page was read: the page goes over it only when the
// user says so. True to write.
bool WriteOverOutsideChange(Program& program, EditorKind& kind, bool& failed) {
    EditorKind::DiskCheck check = kind.CheckDisk(program);
    failed = check == EditorKind::DiskCheck::Failed;
    if (check != EditorKind::DiskCheck::Changed) return !failed;
    return program.Alert(3, "||The data on disk has changed|since this page was read!", 2, "_Cont|_Abort") == 1;
}

}  // namespace

void WriteBack(Program& program, EditorKind& kind) {
    if (!program.Editor().modifiedFlag) {
        program.Beep();
        program.Alert(3, "||No modification made!", 1, "_Abort");
        return;
    }
    if (!kind.CanWrite(program)) return;
    Chirp(program.Pc());
    bool checkFailed = false;
    if (program.Alert(3, kind.WriteQuestion(program), 1, "_Cont|_Abort") == 1 &&
        WriteOverOutsideChange(program, kind, checkFailed)) {
        kind.Store(program);
    } else if (kind.BeepWhenWriteRefused() && !checkFailed) {
        program.Beep();
    }
}

}  // namespace ravelton
