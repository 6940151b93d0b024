#pragma once
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/frontend/headless/script.h"
#include "platform/machine/machine_config.h"
#include "platform/pc.h"
#include "platform/result/expected.h"
#include "platform/storage/attach_disk.h"

namespace ravelton::platform {

using ProgramEntry = std::function<void(Pc&)>;

// Exit codes of a headless run besides the program's own.
inline constexpr int kExitScriptExhausted = 3;
inline constexpr int kExitRunFailed = 4;
// A drive could not be attached: nothing was started (the code of a bad option).
inline constexpr int kExitBadDrive = 2;

struct HeadlessRun {
    MachineConfig config;
    std::vector<ScriptLine> script;
    std::ostream* trace = nullptr;
    std::string finalShot;  // written when the script runs out while the program still runs
    // The image drives the launcher attached to check them, for the machine to take as they are;
    // nullptr: the machine attaches its own.
    std::shared_ptr<DiskDrives> drives = nullptr;
};

// What Machine::Create takes of such drives: them, moved out, or nothing.
inline std::optional<DiskDrives> TakeDrives(const std::shared_ptr<DiskDrives>& drives) {
    if (!drives) return std::nullopt;
    return std::move(*drives);
}

// A run that failed: the exit code it ends with, and why.
struct RunFailure {
    int exitCode = kExitRunFailed;
    std::string message;
};

// Runs the program once on a fresh machine; gives the exit code. A failure of the run itself
// (a shot that cannot be written) fails with kExitRunFailed; a drive that cannot be attached
// fails with kExitBadDrive before the program starts.
Expected<int, RunFailure> RunHeadless(const HeadlessRun& run, const ProgramEntry& program);

}  // namespace ravelton::platform
