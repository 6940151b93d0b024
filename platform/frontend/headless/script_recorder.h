#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "platform/machine/input_log.h"

namespace ravelton::platform {

// Writes what the machine takes as its input in the window as a headless script: before each
// group of input taken together an `at` line with the machine's step and time, then a line for
// each key (`refused` for one the full buffer refused), mouse press, release and move, the real
// modifier keys' state and a close of the window. Steps the host's time ended otherwise than
// when they were due get an `at` line of their own. Replayed headless with the same machine
// options, the script gives the same input at the same steps and times: the same run.
class ScriptRecorder final : public InputLog {
public:
    explicit ScriptRecorder(std::ostream& out) : out_(out) {}
    ~ScriptRecorder() override { out_.flush(); }

    void Step(std::uint64_t step, MicroTime time) override;
    void Taken(const InputEvent& event) override;

    // The script line of an input, or nullopt for what a script has no line for.
    static std::optional<std::string> LineFor(const InputEvent& event);

private:
    std::ostream& out_;
};

}  // namespace ravelton::platform
