#include "app/program.h"
#include "hexedit/editing.h"
#include "hexedit/editor_kind.h"
#include "ui/chirp.h"

namespace ravelton {

void WriteBack(Program& program, EditorKind& kind) {
    if (!program.Editor().modifiedFlag) {
        program.Beep();
        program.Alert(3, "||No modification made!", 1, "_Abort");
        return;
    }
    Chirp(program);
    if (program.Alert(3, kind.WriteQuestion(program), 1, "_Cont|_Abort") == 1) {
        kind.Store(program);
    } else if (kind.BeepWhenWriteRefused()) {
        program.Beep();
    }
}

}  // namespace ravelton
