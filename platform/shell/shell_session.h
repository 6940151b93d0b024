#pragma once
#include <optional>
#include <string>

namespace ravelton::platform {

class HostShell;
class ShellConsole;

// How a shell session ended.
struct SessionEnd {
    int exitCode = 0;
    std::optional<std::string> directory;  // the shell's last current directory on the host
};

// Shows the shell in the 80x25 text screen and gives it the keys until it ends or the user
// types EXIT at its prompt. Each round waits a bounded real time for the shell's answer to
// what was typed, so what a key brings is on the screen before the machine takes more input.
SessionEnd RunShellSession(ShellConsole& pc, HostShell& shell);

}  // namespace ravelton::platform
