#include "platform/dos/exec_function.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/dos/dos_path.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/machine_console.h"
#include "platform/shell/host_shell.h"
#include "platform/shell/shell_environment.h"
#include "platform/shell/shell_session.h"

namespace ravelton::platform {
namespace {

constexpr std::size_t kMaxName = 128;
constexpr std::uint32_t kEnvironmentLimit = 32768;
constexpr int kInterpreterDrive = 2;  // C:
constexpr const char* kInterpreterName = "COMMAND.COM";
constexpr std::size_t kMaxCurrentDirectory = 63;

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsExecutable(const std::string& path) { return !path.empty() && path[0] == '/' && ::access(path.c_str(), X_OK) == 0; }

std::string UserShell(const MachineConfig& config) {
    if (IsExecutable(config.shell)) return config.shell;
    const char* shell = std::getenv("SHELL");
    if (shell && IsExecutable(shell)) return shell;
    return "/bin/sh";
}

// The environment block's NAME=value entries.
std::vector<std::string> DosEnvironment(DosMachine& pc, std::uint16_t segment) {
    std::vector<std::string> entries;
    std::uint32_t start = std::uint32_t{segment} << 4, at = start;
    while (at - start < kEnvironmentLimit) {
        std::string entry = pc.Mem().ReadAsciiz(at, kEnvironmentLimit - (at - start));
        if (entry.empty()) break;
        at += static_cast<std::uint32_t>(entry.size()) + 1;
        entries.push_back(std::move(entry));
    }
    return entries;
}

DosPath Components(const std::string& directory) {
    DosPath parts;
    std::size_t start = 0;
    while (start < directory.size()) {
        std::size_t slash = directory.find('\\', start);
        if (slash == std::string::npos) slash = directory.size();
        if (slash > start) parts.push_back(directory.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The host directory behind the current DOS drive and directory, else the start directory.
std::string StartingDirectory(DosMachine& pc) {
    int drive = pc.Dos().defaultDrive;
    if (FileSystem* fs = pc.Files(drive))
        if (auto host = fs->HostPathOf(Components(pc.Dos().currentDirectory[static_cast<std::size_t>(drive)])))
            if (IsDirectory(*host)) return *host;
    if (IsDirectory(pc.Config().startDirectory)) return pc.Config().startDirectory;
    return "/";
}

bool SameDirectory(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Where the user left the shell becomes the DOS current drive and directory, when a drive
// holds it (the current drive first).
void FollowShell(DosMachine& pc, const std::string& started, const std::optional<std::string>& ended) {
    if (!ended || SameDirectory(started, *ended)) return;
    int current = pc.Dos().defaultDrive;
    for (int i = -1; i < 26; ++i) {
        int drive = i < 0 ? current : i;
        FileSystem* fs = pc.Files(drive);
        if (!fs) continue;
        auto path = fs->DosPathOf(*ended);
        if (!path) continue;
        std::string text;
        for (const std::string& part : *path) text += (text.empty() ? "" : "\\") + part;
        if (text.size() > kMaxCurrentDirectory) continue;
        pc.Dos().defaultDrive = static_cast<std::uint8_t>(drive);
        pc.Dos().currentDirectory[static_cast<std::size_t>(drive)] = text;
        return;
    }
}

// The program named is the command interpreter, another program, or nothing at all.
Expected<void, DosError> CheckProgram(DosMachine& pc, const std::string& name) {
    auto resolved = ResolveDosPath(pc.Dos(), name);
    if (!resolved) return Fail(resolved.error() == DosError::InvalidDrive ? DosError::PathNotFound : resolved.error());
    const ResolvedPath& path = *resolved;
    if (path.drive == kInterpreterDrive && path.components == DosPath{kInterpreterName}) return {};
    FileSystem* fs = pc.Files(path.drive);
    if (!fs) return Fail(DosError::PathNotFound);
    const DirEntry entry = TRY(FindEntry(*fs, path.components));
    if (entry.attributes & attribute::kDirectory) return Fail(DosError::AccessDenied);
    return Fail(DosError::InvalidFormat);
}

// Runs the user's shell; the exit code, or why it could not start.
Expected<int, DosError> RunInterpreter(DosMachine& pc, std::uint16_t environmentSegment) {
    std::string program = UserShell(pc.Config());
    std::string directory = StartingDirectory(pc);
    HostShell::Options options{
        program, directory,
        ShellEnvironment(DosEnvironment(pc, environmentSegment), program, [](const char* name) { return std::getenv(name); }), 25,
        80};
    auto started = HostShell::Start(options);
    if (!started) {
        pc.Log().Line("exec failed: " + started.error());
        return Fail(DosError::InsufficientMemory);
    }
    HostShell& shell = **started;
    // The shell has no use for the mouse; its pointer comes back with the program's screen.
    pc.MouseDevice().HidePointer();
    struct PointerBack {
        Mouse& mouse;
        ~PointerBack() { mouse.ShowPointer(); }
    } pointerBack{pc.MouseDevice()};
    MachineConsole console(pc);
    SessionEnd end = RunShellSession(console, shell);
    FollowShell(pc, directory, end.directory);
    return end.exitCode;
}

}  // namespace

void LoadAndExecute(DosMachine& pc, Registers& regs) {
    if (regs.al() != 0x00) return regs.FailWith(static_cast<std::uint16_t>(DosError::InvalidFunction));
    std::string name = pc.Mem().ReadAsciiz(FarPointer{regs.ds, regs.dx}.Linear(), kMaxName);
    std::uint32_t block = FarPointer{regs.es, regs.bx}.Linear();
    std::uint16_t environment = pc.Mem().Read16(block);
    if (environment == 0) environment = pc.Mem().Read16((std::uint32_t{pc.Image().pspSegment} << 4) + 0x2C);
    std::uint32_t tailAt = FarPointer{pc.Mem().Read16(block + 4), pc.Mem().Read16(block + 2)}.Linear();
    std::string tail;
    for (std::uint32_t i = 0, length = std::min<std::uint32_t>(pc.Mem().Read8(tailAt), 126); i < length; ++i)
        tail.push_back(static_cast<char>(pc.Mem().Read8(tailAt + 1 + i)));

    // The tail is not handed on: the shell runs interactively, whatever command it names.
    auto run = [&]() -> Expected<int, DosError> {
        TRY(CheckProgram(pc, name));
        return RunInterpreter(pc, environment);
    };
    const Expected<int, DosError> result = run();

    std::string head = "exec " + Trace::Quote(name) + " " + Trace::Quote(tail) + " -> ";
    if (result) {
        pc.Log().Line(head + std::to_string(*result));
        pc.Dos().childReturnCode = static_cast<std::uint16_t>(*result & 0xFF);
        return regs.Succeed();
    }
    auto code = static_cast<std::uint16_t>(result.error());
    pc.Log().Line(head + "error " + std::to_string(code));
    regs.FailWith(code);
}

void ChildReturnCode(DosMachine& pc, Registers& regs) {
    regs.ax = pc.Dos().childReturnCode;  // AH = 0: it ended normally
    pc.Dos().childReturnCode = 0;
}

}  // namespace ravelton::platform
