#pragma once
// Runs the whole program headless in-process on a machine built in code, and keeps the
// machine afterwards so a test can look at its screen, memory and trace.
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_config.h"

namespace ravelton {
class Program;
}

namespace ravelton::testing {

class Scenario {
public:
    // A machine with the defaults of a run without options, C: on a fresh temporary directory,
    // and the clock fixed at 1995-07-08 10:20:30.
    Scenario();
    ~Scenario();

    platform::MachineConfig config;

    // Runs the program with the script; returns the exit code (3: the script ran out first).
    int Run(const std::string& script);
    // The same with a part of the program of the test's choosing in place of the whole run.
    int Run(const std::string& script, const std::function<void(Program&)>& body);

    std::vector<std::string> Trace() const;
    bool TraceHas(const std::string& line) const;
    // The trace's lines of one kind, by their first word ("alert", "find").
    std::vector<std::string> TraceLines(const std::string& word) const;
    platform::Machine& Pc() { return *machine_; }
    // The program of the last run, as the run left it.
    Program& Prog() { return *program_; }
    // What the user saw last: the presented picture, pointer included.
    // The front-end with the picture of this moment.
    const platform::HeadlessFrontend& Shown() {
        machine_->PresentNow();
        return *frontend_;
    }
    std::uint8_t Pixel(int x, int y) const { return machine_->Video().Pixel(x, y); }
    // True when the text is drawn at (x, y) (y the bottom row) exactly in these colours.
    bool TextIs(int x, int y, const std::string& text, int foreground, int background, int fontHeight = 16,
                bool bold = false) const;
    // The same for only the top rows of each cell: the editors' dump rows overlap by four pixels.
    bool TextTopIs(int x, int y, const std::string& text, int foreground, int background, int rows) const;
    // The text of the 80x25 text screen row.
    std::string TextRow(int row) const;
    const std::string& HostDirectory() const { return directory_; }

private:
    std::string directory_;
    std::ostringstream trace_;
    std::unique_ptr<platform::HeadlessFrontend> frontend_;
    std::unique_ptr<platform::Trace> traceSink_;
    std::unique_ptr<platform::Machine> machine_;
    std::unique_ptr<Program> program_;
};

}  // namespace ravelton::testing
