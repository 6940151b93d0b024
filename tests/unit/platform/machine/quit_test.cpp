// A quit from outside (the window closed, a terminal signal): the main loop ends through the
// program's own Exit, a screen that waits on its own ends at once in text mode, and a close with
// unwritten changes asks the editors' own question first.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/dos/dos_state.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "platform/screen/screen_layer.h"
#include "tests/support/built_machine.h"

namespace ravelton::testing {
namespace {

using platform::InputEvent;

// The headless script's input, then the user closes the window once the script has run out.
class CloseWhenScriptEnds final : public platform::Frontend {
public:
    explicit CloseWhenScriptEnds(const std::string& script) : inner_(platform::ParseScript(script).value()) {}

    std::function<void()> onClose;

    void Present(const platform::FrameImage& image) override { inner_.Present(image); }
    std::optional<InputEvent> NextEvent(const platform::WaitLimit& limit) override {
        try {
            return inner_.NextEvent(limit);
        } catch (const platform::ScriptExhausted&) {
            if (closed_) throw;
            closed_ = true;
            if (onClose) onClose();
            return InputEvent{InputEvent::Kind::Close};
        }
    }
    platform::MicroTime Now() override { return inner_.Now(); }
    void SpinWait(platform::MicroTime until, std::uint64_t step) override { inner_.SpinWait(until, step); }
    void Tone(int hz) override { inner_.Tone(hz); }
    void Bell() override { inner_.Bell(); }

private:
    platform::HeadlessFrontend inner_;
    bool closed_ = false;
};

struct Outcome {
    int exitCode = -1;
    std::vector<std::string> trace;
    int videoMode = -1;
    int defaultDrive = -1;
};

// The program run on the front-end until it ends or the input runs out (exit code 3).
template <typename Front>
Outcome Run(Front& frontend, int mouseButtons = 2) {
    auto config = platform::MachineConfig::Default(std::filesystem::temp_directory_path().string());
    config.clock = platform::ClockSetting{1995, 7, 8, 10, 20, 30};
    config.mouseButtons = mouseButtons;
    std::ostringstream out;
    platform::Trace trace(&out);
    auto machineBuilt = ravelton::testing::BuiltMachine(config, frontend, trace);
    platform::Machine& machine = *machineBuilt;
    // Only the program's own Exit puts the start drive back.
    if constexpr (requires { frontend.onClose; }) frontend.onClose = [&machine] { machine.Dos().defaultDrive = 0; };
    Outcome run;
    try {
        Program(machine).Run();
        run.exitCode = 0;
    } catch (const platform::ProgramTerminated& end) {
        run.exitCode = end.exitCode;
    } catch (const platform::ScriptExhausted&) {
        run.exitCode = 3;
    }
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) run.trace.push_back(line);
    run.videoMode = machine.Video().Mode();
    run.defaultDrive = 'A' + machine.Dos().defaultDrive;
    return run;
}

Outcome RunAndClose(const std::string& script, int mouseButtons = 2) {
    CloseWhenScriptEnds frontend(script);
    return Run(frontend, mouseButtons);
}

Outcome RunScript(const std::string& script) {
    platform::HeadlessFrontend frontend(platform::ParseScript(script).value());
    return Run(frontend);
}

// The About screen waits at start-up; a click on the empty desktop passes it.
constexpr const char* kPastAbout = "click 600 400\n";
const std::vector<std::string> kExitTrace{"mode 12h", "chirp", "mode 03h", "exit 0"};

TEST(QuitTest, InTheMainLoopTheProgramsOwnExitRuns) {
    const struct {
        const char* what;
        const char* script;
    } cases[] = {
        {"waiting in the main loop", ""},
        {"with the menu open", "key F1\n"},
        {"with a menu opened by a click", "click 80 10\n"},
    };
    for (const auto& c : cases) {
        Outcome run = RunAndClose(kPastAbout + std::string(c.script));
        EXPECT_EQ(run.exitCode, 0) << c.what;
        EXPECT_EQ(run.trace, kExitTrace) << c.what;
        EXPECT_EQ(run.videoMode, 3) << c.what;
        EXPECT_EQ(run.defaultDrive, 'C') << c.what;
    }
}

TEST(QuitTest, AClosingWithUnwrittenChangesAsksTheEditorsOwnQuestion) {
    // A byte of the memory editor's page changed and not written.
    const std::string edited = std::string(kPastAbout) + "key m\nclick 84 35\ntype 1\nkey Enter\n";
    const struct {
        const char* what;
        std::string script;
        int exitCode;
        std::vector<std::string> answers;  // the questions the trace shows, with their answers
    } cases[] = {
        {"yes loses the changes and ends the run", edited + "close ask\nkey y\n", 0, {"1"}},
        // Going back keeps them: the editor's own Esc asks again.
        {"no goes back to the page", edited + "close ask\nkey n\nkey Esc\nkey n\n", 3, {"2", "2"}},
        {"a second close while it asks ends the run", edited + "close ask\nclose ask\n", 0, {}},
        {"a close that needs no question ends the run", edited + "close\n", 0, {}},
        {"with nothing unwritten nothing is asked", std::string(kPastAbout) + "key m\nclose ask\n", 0, {}},
    };
    for (const auto& c : cases) {
        Outcome run = RunScript(c.script);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        std::vector<std::string> answers;
        for (const std::string& line : run.trace)
            if (line.starts_with("alert 2 1 ") &&
                line.find("|DATA has been modified!|Continue anyways?\" \"_Yes|_No\" -> ") != std::string::npos)
                answers.push_back(line.substr(line.rfind(' ') + 1));
        EXPECT_EQ(answers, c.answers) << c.what;
        if (c.exitCode == 0) {
            EXPECT_EQ(run.trace.back(), "exit 0") << c.what;
            EXPECT_EQ(run.videoMode, 3) << c.what;
        }
    }
}

TEST(QuitTest, AScreenWaitingOnItsOwnEndsAtOnceInTextMode) {
    const struct {
        const char* what;
        int mouseButtons;
        std::vector<std::string> trace;
    } cases[] = {
        {"the About screen of start-up", 2, {"mode 12h", "chirp", "mode 03h", "exit 0"}},
        {"the alert for a missing mouse, before any graphics", 0, {"beep", "mode 03h", "exit 0"}},
    };
    for (const auto& c : cases) {
        Outcome run = RunAndClose("", c.mouseButtons);
        EXPECT_EQ(run.exitCode, 0) << c.what;
        EXPECT_EQ(run.trace, c.trace) << c.what;
        EXPECT_EQ(run.videoMode, 3) << c.what;
        EXPECT_EQ(run.defaultDrive, 'A') << c.what;  // not the program's Exit, which puts C: back
    }
}

}  // namespace
}  // namespace ravelton::testing
