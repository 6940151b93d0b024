#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/frontend/headless/script.h"
#include "platform/machine/machine_config.h"
#include "platform/pc.h"

namespace ravelton::platform {

using ProgramEntry = std::function<void(Pc&)>;

// Exit codes of a headless run besides the program's own.
inline constexpr int kExitScriptExhausted = 3;
inline constexpr int kExitRunFailed = 4;

struct HeadlessRun {
    MachineConfig config;
    std::vector<ScriptLine> script;
    std::ostream* trace = nullptr;
    std::string finalShot;  // written when the script runs out while the program still runs
};

// Runs the program once on a fresh machine; returns the exit code. A failure of the run itself
// (a shot that cannot be written) gives kExitRunFailed with its message in *error.
int RunHeadless(const HeadlessRun& run, const ProgramEntry& program, std::string* error);

}  // namespace ravelton::platform
