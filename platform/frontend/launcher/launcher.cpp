#include "platform/frontend/launcher/launcher.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>

#include <unistd.h>

#include "platform/devices/clock.h"
#include "platform/devices/host_clock.h"
#include "platform/frontend/headless/script_file.h"
#include "platform/frontend/launcher/drive_table.h"
#include "platform/frontend/launcher/find_command.h"
#include "platform/frontend/launcher/installed_files.h"
#include "platform/frontend/launcher/journal_commands.h"
#include "platform/frontend/launcher/options.h"
#include "platform/frontend/launcher/output_files.h"
#include "platform/frontend/launcher/window_title.h"
#include "platform/storage/attach_disk.h"
#include "platform/text/printable.h"

namespace ravelton::platform {
namespace {

// One line on standard error; what it echoes of the user's input cannot drive the terminal.
void Complain(const std::string& message) { std::cerr << "ravelton: " << TerminalText(message) << '\n'; }

// The trace the options ask for: standard output, the file, opened, or none (nullptr); or why
// the file cannot be written.
Expected<std::ostream*, std::string> OpenTrace(const std::string& path, std::ofstream& file) {
    if (path == "-") return &std::cout;
    if (path.empty()) return nullptr;
    file.open(path, std::ios::binary | std::ios::trunc);
    if (!file) return Fail("cannot write trace " + path + ": " + std::strerror(errno));
    return &file;
}

int RunScript(const LaunchOptions& options, const ProgramEntry& program, std::shared_ptr<DiskDrives> drives) {
    auto text = ReadScriptFile(options.scriptPath);
    if (!text) {
        Complain(text.error());
        return 2;
    }
    auto parsed = ParseScript(*text);
    *text = std::string();  // parsed, the bytes are no longer needed
    if (!parsed) {
        Complain(options.scriptPath + ": " + parsed.error().message);
        return 2;
    }
    std::ofstream traceFile;
    auto trace = OpenTrace(options.tracePath, traceFile);
    if (!trace) {
        Complain(trace.error());
        return 2;
    }
    HeadlessRun run{options.machine, std::move(parsed).value(), *trace, options.finalShot, std::move(drives)};
    auto ran = RunHeadless(run, program);
    if (!ran) {
        Complain(ran.error().message);
        return ran.error().exitCode;
    }
    return *ran;
}

// The options a replay of a recorded session needs: all but the window's own.
std::string ReplayOptions(const std::vector<std::string>& arguments) {
    static const std::vector<std::string> kWindowOnly{"--record", "--scale", "--trace"};
    std::string kept;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        bool windowOnly = false;
        for (const std::string& name : kWindowOnly) {
            if (a == name) windowOnly = true, ++i;  // and its value
            if (a.rfind(name + "=", 0) == 0) windowOnly = true;
        }
        if (windowOnly) continue;
        bool plain =
            !a.empty() &&
            a.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_=:./@,+") == std::string::npos;
        std::string quoted = "'";
        for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        kept += " " + (plain ? a : quoted + "'");
    }
    return Printable(kept);
}

int RunWindow(const LaunchOptions& options, const std::vector<std::string>& arguments, const std::string& title,
              const ProgramEntry& program, const WindowRunner& window, std::shared_ptr<DiskDrives> drives) {
    if (!window) {
        std::cerr << "ravelton: this build has no window front-end; run it with --headless --script FILE\n";
        return 2;
    }
    std::ofstream traceFile;
    auto trace = OpenTrace(options.tracePath, traceFile);
    if (!trace) {
        Complain(trace.error());
        return 2;
    }
    std::ofstream record;
    if (!options.recordPath.empty()) {
        record.open(options.recordPath, std::ios::binary | std::ios::trunc);
        if (!record) {
            Complain("cannot write --record " + options.recordPath + ": " + std::strerror(errno));
            return 2;
        }
    }
    const char* home = std::getenv("HOME");
    WindowRun run{options.machine, *trace, options.scale, record.is_open() ? &record : nullptr,
                  WindowTitle(title, options.machine, home ? home : "")};
    run.drives = std::move(drives);
    // Without --clock the window shows the host's time. Where it stands as the machine starts is
    // taken once, here: the machine's time runs from this moment, and a recording names it as
    // --clock, so that a replay's seconds change where the session's did.
    std::vector<std::string> replayed = arguments;
    if (!run.config.clock) {
        run.start = std::chrono::steady_clock::now();
        run.config.clock = ClockSettingAt(ReadHostClock().LocalMicros());
        run.config.hostClock = ReadHostClock;
        replayed.insert(replayed.end(), {"--clock", ClockText(*run.config.clock)});
    }
    if (record.is_open())
        record << kRecordingHead << "\n"
               << "#   ravelton --headless --script FILE" << ReplayOptions(replayed) << "\n";
    return window(run, program);
}

// Attaches the image drives once before any front-end starts, so that one that cannot be
// attached stops the run with its reason, and what the user should know of one that could (a GPT
// read from its backup) is said once a disk. The machine takes them as they are.
Expected<DiskDrives, std::string> CheckDrives(const MachineConfig& machine) {
    DiskDrives drives = TRY(AttachDrives(machine));
    std::set<std::string> told;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const auto& drive = drives[static_cast<std::size_t>(letter - 'A')];
        if (!drive) continue;
        const DriveConfig& config = machine.Drive(letter);
        std::string notice = drive->notice;
        if (notice.empty() && !drive->fat && config.sayWhenSectorsOnly)
            notice = DriveName(letter, config) + ": " + drive->notFatReason + ", so its sectors only, for the sector editor";
        if (!notice.empty() && told.insert(config.hostPath).second) Complain(notice);
    }
    return drives;
}

// A run that would show the window: none of the options that run without one.
bool MeantForTheWindow(const std::vector<std::string>& arguments) {
    for (const std::string& a : arguments)
        for (const char* name : {"--headless", "--history", "--undo", "--list-drives", "--find", "--help", "-h", "--version"})
            if (a == name || a.rfind(std::string(name) + "=", 0) == 0) return false;
    return true;
}

// Started from the desktop, standard error is seen by no one: the refusal is shown in a window
// as well, where there is a display to show it on.
void ShowOnDesktop(const RefusalWindow& refusal, const std::string& title, const std::string& line) {
    if (!refusal || isatty(STDERR_FILENO)) return;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x && *x) || (wayland && *wayland)) refusal(title, line);
}

}  // namespace

int Launch(const std::vector<std::string>& arguments, const ProgramIdentity& identity, const ProgramEntry& program,
           const WindowRunner& window, const RefusalWindow& refusal) {
    std::error_code ec;
    std::string here = std::filesystem::current_path(ec).string();
    OptionsOutcome outcome = ParseOptions(arguments, here, identity);
    const bool windowRun = window && MeantForTheWindow(arguments);
    if (!outcome.options) {
        std::string message = outcome.message;
        while (!message.empty() && message.back() == '\n') message.pop_back();
        (outcome.exitCode == 0 ? std::cout : std::cerr) << message << '\n';
        if (outcome.exitCode != 0 && windowRun) ShowOnDesktop(refusal, identity.title, message);
        return outcome.exitCode;
    }
    if (outcome.options->findPattern)
        return RunFind(*outcome.options->findPattern, outcome.options->findPaths, std::cout, std::cerr);
    // Help finds the installed text when the DOS current directory has none of its own.
    if (auto help = InstalledHelpText(RunningProgram())) outcome.options->machine.fallbackFiles.push_back(*help);
    // A write refused for want of its record says why on standard error, in one printable line.
    outcome.options->machine.journal.report = [](const std::string& line) { Complain(line); };
    if (outcome.options->journalCommand != JournalCommand::None) return RunJournalCommand(*outcome.options);
    // Both outputs are checked before either is opened, so a refused one has truncated nothing.
    if (auto outputs = CheckOutputFiles(outcome.options->tracePath, outcome.options->recordPath, outcome.options->machine);
        !outputs && !outcome.options->listDrives) {
        Complain(outputs.error());
        return 2;
    }
    auto drives = CheckDrives(outcome.options->machine);
    if (!drives) {
        Complain(drives.error());
        if (windowRun) ShowOnDesktop(refusal, identity.title, "ravelton: " + Printable(drives.error()));
        return kExitBadDrive;
    }
    if (outcome.options->listDrives) {
        std::cout << DriveTable(outcome.options->machine, *drives);
        return 0;
    }
    auto attached = std::make_shared<DiskDrives>(std::move(*drives));
    if (outcome.options->headless) return RunScript(*outcome.options, program, attached);
    return RunWindow(*outcome.options, arguments, identity.title, program, window, attached);
}

}  // namespace ravelton::platform
