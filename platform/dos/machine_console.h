#pragma once
#include "platform/shell/shell_console.h"

namespace ravelton::platform {

class DosMachine;

// The shell's console over the whole machine, for the exec of the host shell.
class MachineConsole final : public ShellConsole {
public:
    explicit MachineConsole(DosMachine& pc) : pc_(pc) {}
    Memory& Mem() override;
    Frontend& Front() override;
    void Bell() override;
    void ShellWaitPoint(int wakeFd) override;
    bool QuitRequested() const override;
    std::optional<TypedKey> TakeKey() override;

private:
    DosMachine& pc_;
};

}  // namespace ravelton::platform
