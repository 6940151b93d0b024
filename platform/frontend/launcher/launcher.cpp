#include "platform/frontend/launcher/launcher.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/frontend/launcher/options.h"

namespace ravelton::platform {
namespace {

// The trace the options ask for: standard output, a file, or none. False when the file cannot
// be written, with the message printed.
bool OpenTrace(const std::string& path, std::ofstream& file, std::ostream*& trace) {
    trace = nullptr;
    if (path == "-") {
        trace = &std::cout;
    } else if (!path.empty()) {
        file.open(path, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::cerr << "ravelton: cannot write trace " << path << ": " << std::strerror(errno) << '\n';
            return false;
        }
        trace = &file;
    }
    return true;
}

int RunScript(const LaunchOptions& options, const ProgramEntry& program) {
    std::ifstream in(options.scriptPath, std::ios::binary);
    if (!in) {
        std::cerr << "ravelton: cannot read script " << options.scriptPath << ": " << std::strerror(errno) << '\n';
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = ParseScript(text.str());
    if (auto* bad = std::get_if<ScriptError>(&parsed)) {
        std::cerr << "ravelton: " << options.scriptPath << ": " << bad->message << '\n';
        return 2;
    }
    std::ofstream traceFile;
    std::ostream* trace = nullptr;
    if (!OpenTrace(options.tracePath, traceFile, trace)) return 2;
    HeadlessRun run{options.machine, std::get<std::vector<ScriptLine>>(std::move(parsed)), trace, options.finalShot};
    std::string error;
    int code = RunHeadless(run, program, &error);
    if (!error.empty()) std::cerr << "ravelton: " << error << '\n';
    return code;
}

int RunWindow(const LaunchOptions& options, const ProgramEntry& program, const WindowRunner& window) {
    if (!window) {
        std::cerr << "ravelton: this build has no window front-end; run it with --headless --script FILE\n";
        return 2;
    }
    std::ofstream traceFile;
    std::ostream* trace = nullptr;
    if (!OpenTrace(options.tracePath, traceFile, trace)) return 2;
    return window(WindowRun{options.machine, trace, options.scale}, program);
}

}  // namespace

int Launch(const std::vector<std::string>& arguments, const ProgramEntry& program, const WindowRunner& window) {
    std::error_code ec;
    std::string here = std::filesystem::current_path(ec).string();
    OptionsOutcome outcome = ParseOptions(arguments, here);
    if (!outcome.options) {
        (outcome.exitCode == 0 ? std::cout : std::cerr) << outcome.message << '\n';
        return outcome.exitCode;
    }
    if (outcome.options->headless) return RunScript(*outcome.options, program);
    return RunWindow(*outcome.options, program, window);
}

}  // namespace ravelton::platform
