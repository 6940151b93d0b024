#include "platform/frontend/headless/headless_run.h"

#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/end_signals.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"

namespace ravelton::platform {

Expected<int, RunFailure> RunHeadless(const HeadlessRun& run, const ProgramEntry& program) {
    EndSignals signals;
    HeadlessFrontend frontend(run.script);
    Trace trace(run.trace);
    auto built = Machine::Create(run.config, frontend, trace, TakeDrives(run.drives));
    if (!built) return Fail(RunFailure{kExitBadDrive, built.error()});
    Machine& machine = **built;
    try {
        program(machine);
        return 0;  // a program that returns ends as DOS ends it: code 0
    } catch (const ProgramTerminated& end) {
        return end.exitCode;
    } catch (const ScriptExhausted&) {
        machine.PresentNow();
        if (!run.finalShot.empty()) {
            if (auto written = frontend.WriteShot(run.finalShot); !written)
                return Fail(RunFailure{kExitRunFailed, "cannot write final shot " + run.finalShot + ": " + written.error()});
        }
        return kExitScriptExhausted;
    } catch (const ShotFailed& failed) {
        return Fail(RunFailure{kExitRunFailed, failed.message});
    }
}

}  // namespace ravelton::platform
