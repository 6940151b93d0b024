#pragma once
#include <cstdint>

#include "platform/machine/frontend.h"

namespace ravelton::platform {

// What the machine took as its input and when, in its own time: a recording of the session that
// a replay gives back step for step.
class InputLog {
public:
    virtual ~InputLog() = default;
    // Step `step` (a wait or a spin on the clock) ended at machine time `time`, for input taken
    // there or because the host's time, not the moment it was due, ended it.
    virtual void Step(std::uint64_t step, MicroTime time) = 0;
    // An input taken at the step last named.
    virtual void Taken(const InputEvent& event) = 0;
};

}  // namespace ravelton::platform
