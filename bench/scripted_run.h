#pragma once
// One headless run of the whole program on a script, timed: what the scripted benchmarks measure.
#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "app/program.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "tests/support/built_machine.h"

namespace ravelton::bench {

inline double ScriptMilliseconds(const platform::MachineConfig& config, const std::string& script) {
    auto parsed = platform::ParseScript(script);
    platform::HeadlessFrontend frontend(parsed.value());
    platform::Trace trace;
    auto machineBuilt = ravelton::testing::BuiltMachine(config, frontend, trace);
    platform::Machine& machine = *machineBuilt;
    auto start = std::chrono::steady_clock::now();
    try {
        Program(machine).Run();
    } catch (const platform::ProgramTerminated&) {
    } catch (const platform::ScriptExhausted&) {}
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace ravelton::bench
