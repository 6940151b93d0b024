#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/unique_fd.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

// The user's own shell, run on a pseudo-terminal of its own. The shell is always interactive:
// it gets no command from anywhere but the keys typed at it.
class HostShell {
public:
    struct Options {
        std::string program;                   // an absolute path
        std::string directory;                 // where it starts
        std::vector<std::string> environment;  // NAME=value, passed as they are
        int rows = 25, columns = 80;
    };
    // The running shell, or why it could not be started.
    static Expected<std::unique_ptr<HostShell>, std::string> Start(const Options& options);
    // Hangs up if it still runs, and reaps it.
    ~HostShell();
    HostShell(const HostShell&) = delete;
    HostShell& operator=(const HostShell&) = delete;

    // Sends typed bytes; what the terminal cannot take within a short while is dropped.
    void Write(std::string_view bytes);
    // The output waiting now (up to 64 KB), or, when none is there, the first that comes within
    // the wait.
    std::string Read(std::chrono::milliseconds wait);
    bool Running();
    // The exit code once it ended: its own, or 128 plus the signal that ended it.
    int ExitCode() const { return exitCode_; }
    // True while the shell itself, not a program it started, owns the terminal.
    bool ShellInForeground() const;
    // The shell's current directory on the host, while it runs.
    std::optional<std::string> WorkingDirectory() const;
    // Ends it as closing its terminal would: SIGHUP, and SIGKILL if it does not go in time.
    void HangUp();
    // A descriptor that is readable while the terminal has output or has hung up, or once the
    // shell has ended (a program it left running may still hold the terminal): a wait for the
    // shell sleeps on it.
    int WakeFd() const { return wake_ ? wake_.Get() : master_.Get(); }

private:
    HostShell(UniqueFd master, int pid);
    void Reaped(int status);
    UniqueFd master_;
    UniqueFd ended_;  // the shell's process descriptor, readable once it has ended
    UniqueFd wake_;   // the set of both; none when the host has no such sets
    int pid_;
    bool running_ = true;
    int exitCode_ = 0;
};

}  // namespace ravelton::platform
