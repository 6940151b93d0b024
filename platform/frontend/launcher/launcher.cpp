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
    if (options.tracePath == "-") {
        trace = &std::cout;
    } else if (!options.tracePath.empty()) {
        traceFile.open(options.tracePath, std::ios::binary | std::ios::trunc);
        if (!traceFile) {
            std::cerr << "ravelton: cannot write trace " << options.tracePath << ": " << std::strerror(errno) << '\n';
            return 2;
        }
        trace = &traceFile;
    }
    HeadlessRun run{options.machine, std::get<std::vector<ScriptLine>>(std::move(parsed)), trace, options.finalShot};
    std::string error;
    int code = RunHeadless(run, program, &error);
    if (!error.empty()) std::cerr << "ravelton: " << error << '\n';
    return code;
}

}  // namespace

int Launch(const std::vector<std::string>& arguments, const ProgramEntry& program) {
    std::error_code ec;
    std::string here = std::filesystem::current_path(ec).string();
    OptionsOutcome outcome = ParseOptions(arguments, here);
    if (!outcome.options) {
        (outcome.exitCode == 0 ? std::cout : std::cerr) << outcome.message << '\n';
        return outcome.exitCode;
    }
    if (outcome.options->headless) return RunScript(*outcome.options, program);
    std::cerr << "ravelton: this build has no window front-end; run it with --headless --script FILE\n";
    return 2;
}

}  // namespace ravelton::platform
