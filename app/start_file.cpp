#include "app/start_file.h"

#include <algorithm>
#include <string>

#include "app/program.h"
#include "editors/file_editor.h"
#include "files/chooser_entry.h"
#include "ui/dos_memory.h"

namespace ravelton {
namespace {

// The command tail of the program's PSP (INT 21h AH=62h), blanks at either end removed.
std::string CommandTail(Program& program) {
    RegisterBlock& regs = program.Regs();
    regs.setAh(0x62);
    program.CallInterrupt(0x21);
    const auto psp = regs.bx();
    const std::size_t length = static_cast<std::uint8_t>(dos::GetBytes(program.Pc(), dos::Linear(psp, 0x80), 1)[0]);
    std::string tail = dos::GetBytes(program.Pc(), dos::Linear(psp, 0x81), std::min<std::size_t>(length, 126));
    const std::size_t first = tail.find_first_not_of(' '), last = tail.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : tail.substr(first, last - first + 1);
}

}  // namespace

void OpenStartFile(Program& program) {
    const std::string name = CommandTail(program);
    if (name.empty()) return;
    // What DispatchCommand and the chooser's pick would have left.
    program.Values().exitRequested = false;
    program.Editor().modifiedFlag = false;
    program.Chooser().chosenName = ListedName(FoundEntry{name});
    EditChosenFile(program);
}

}  // namespace ravelton
