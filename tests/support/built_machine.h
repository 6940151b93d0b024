#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "platform/machine/machine.h"

namespace ravelton::testing {

// A machine from the one factory; a drive that cannot be attached throws its reason, which
// fails the test (or ends the benchmark) with it.
inline std::unique_ptr<platform::Machine> BuiltMachine(platform::MachineConfig config, platform::Frontend& frontend,
                                                       platform::Trace& trace) {
    auto built = platform::Machine::Create(std::move(config), frontend, trace);
    if (!built) throw std::runtime_error(built.error());
    return std::move(built).value();
}

}  // namespace ravelton::testing
