#include "app/program.h"
#include "hexedit/editing.h"
#include "ui/chirp.h"

namespace ravelton {

bool DiscardCheck(Program& program) {
    EditBuffer& buffer = program.Editor();
    if (!buffer.modifiedFlag) return true;
    Chirp(program.Pc());
    int answer = program.Alert(2, "||DATA has been modified!|Continue anyways?", 1, "_Yes|_No");
    if (answer == 2) return false;
    buffer.modifiedFlag = false;
    return true;
}

}  // namespace ravelton
