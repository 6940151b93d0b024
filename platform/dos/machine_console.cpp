/*
 * Passes the host shell's console calls on to the DOS machine; taking a key is the one that needs
 * steps of its own.
 */
#include "platform/dos/machine_console.h"

#include "platform/dos/dos_services.h"

namespace ravelton::platform {

Memory& MachineConsole::Mem() { return pc_.Mem(); }

Frontend& MachineConsole::Front() { return pc_.Front(); }

void MachineConsole::Bell() { pc_.Bell(); }

void MachineConsole::ShellWaitPoint(int wakeFd) { pc_.ShellWaitPoint(wakeFd); }

bool MachineConsole::QuitRequested() const { return pc_.QuitRequested(); }

std::optional<TypedKey> MachineConsole::TakeKey() {
    auto word = pc_.Keys().Pop();
    if (!word) return std::nullopt;
    TypedKey key{*word, pc_.Keys().ShiftFlags()};
    // Reached only when a key was really popped; an empty queue returns above.
    pc_.KeyConsumed();
    return key;
}

}  // namespace ravelton::platform
