#include "platform/frontend/headless/headless_run.h"

#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/end_signals.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"

namespace ravelton::platform {

int RunHeadless(const HeadlessRun& run, const ProgramEntry& program, std::string* error) {
    EndSignals signals;
    HeadlessFrontend frontend(run.script);
    Trace trace(run.trace);
    auto built = Machine::Create(run.config, frontend, trace, TakeDrives(run.drives));
    if (auto* why = std::get_if<std::string>(&built)) {
        if (error) *error = *why;
        return kExitBadDrive;
    }
    Machine& machine = *std::get<std::unique_ptr<Machine>>(built);
    try {
        program(machine);
        return 0;  // a program that returns ends as DOS ends it: code 0
    } catch (const ProgramTerminated& end) {
        return end.exitCode;
    } catch (const ScriptExhausted&) {
        machine.PresentNow();
        if (!run.finalShot.empty() && !frontend.WriteShot(run.finalShot, error)) {
            if (error) *error = "cannot write final shot " + run.finalShot + ": " + *error;
            return kExitRunFailed;
        }
        return kExitScriptExhausted;
    } catch (const ShotFailed& failed) {
        if (error) *error = failed.message;
        return kExitRunFailed;
    }
}

}  // namespace ravelton::platform
