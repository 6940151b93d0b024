// A quit from outside (the window closed, a terminal signal): the main loop ends through the
// program's own Exit, a screen that waits on its own ends at once in text mode, and unwritten
// changes are asked about first.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/dos/dos_state.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "platform/screen/screen_layer.h"

namespace ravelton::testing {
namespace {

using platform::InputEvent;

// The headless script's input, then the user closes the window once the script has run out.
class CloseWhenScriptEnds final : public platform::Frontend {
public:
    CloseWhenScriptEnds(const std::string& script, bool loseChanges)
        : inner_(std::get<std::vector<platform::ScriptLine>>(platform::ParseScript(script))),
          loseChanges_(loseChanges) {}

    std::function<void()> onClose;

    void Present(const platform::FrameImage& image) override { inner_.Present(image); }
    std::optional<InputEvent> NextEvent(const platform::WaitLimit& limit) override {
        try {
            return inner_.NextEvent(limit);
        } catch (const platform::ScriptExhausted&) {
            if (closed_) throw;
            closed_ = true;
            if (onClose) onClose();
            return InputEvent{InputEvent::Kind::Quit};
        }
    }
    platform::MicroTime Now() override { return inner_.Now(); }
    void SpinWait(platform::MicroTime until, std::uint64_t step) override { inner_.SpinWait(until, step); }
    void Tone(int hz) override { inner_.Tone(hz); }
    void Bell() override { inner_.Bell(); }
    bool ConfirmQuitLosingChanges() override {
        ++questions;
        return loseChanges_;
    }

    int questions = 0;

private:
    platform::HeadlessFrontend inner_;
    bool loseChanges_;
    bool closed_ = false;
};

struct Outcome {
    int exitCode = -1;
    std::vector<std::string> trace;
    int questions = 0;
    int videoMode = -1;
    int defaultDrive = -1;
};

// unsavedWork: what the program answers when asked for unwritten changes (nothing registered
// when absent).
Outcome RunAndClose(const std::string& script, std::optional<bool> unsavedWork = std::nullopt, bool loseChanges = true,
                int mouseButtons = 2) {
    auto config = platform::MachineConfig::Default(std::filesystem::temp_directory_path().string());
    config.clock = platform::ClockSetting{1995, 7, 8, 10, 20, 30};
    config.mouseButtons = mouseButtons;
    std::ostringstream out;
    platform::Trace trace(&out);
    CloseWhenScriptEnds frontend(script, loseChanges);
    platform::Machine machine(config, frontend, trace);
    // Only the program's own Exit puts the start drive back.
    frontend.onClose = [&machine] { machine.Dos().defaultDrive = 0; };
    if (unsavedWork) machine.Screen().SetUnsavedWorkQuery([answer = *unsavedWork] { return answer; });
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
    run.questions = frontend.questions;
    run.videoMode = machine.Video().Mode();
    run.defaultDrive = 'A' + machine.Dos().defaultDrive;
    return run;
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
        EXPECT_EQ(run.questions, 0) << c.what;
    }
}

TEST(QuitTest, UnwrittenChangesAskFirst) {
    Outcome lose = RunAndClose(kPastAbout, true, true);
    EXPECT_EQ(lose.questions, 1);
    EXPECT_EQ(lose.exitCode, 0);
    EXPECT_EQ(lose.trace, kExitTrace);

    // Going back forgets the quit: the program goes on until the test's input runs out.
    Outcome back = RunAndClose(kPastAbout, true, false);
    EXPECT_EQ(back.questions, 1);
    EXPECT_EQ(back.exitCode, 3);
    EXPECT_EQ(back.trace, (std::vector<std::string>{"mode 12h", "chirp"}));

    Outcome clean = RunAndClose(kPastAbout, false, false);
    EXPECT_EQ(clean.questions, 0);
    EXPECT_EQ(clean.exitCode, 0);
}

TEST(QuitTest, AnEditorWithUnwrittenChangesAsksFirst) {
    // A byte of the memory editor's page changed and not written.
    const std::string edited = std::string(kPastAbout) + "key m\nclick 84 35\ntype 1\nkey Enter\n";
    Outcome lose = RunAndClose(edited, std::nullopt, true);
    EXPECT_EQ(lose.questions, 1);
    EXPECT_EQ(lose.exitCode, 0);
    Outcome back = RunAndClose(edited, std::nullopt, false);
    EXPECT_EQ(back.questions, 1);
    EXPECT_EQ(back.exitCode, 3);  // still in the editor with its changes
    Outcome unchanged = RunAndClose(std::string(kPastAbout) + "key m\n", std::nullopt, false);
    EXPECT_EQ(unchanged.questions, 0);
    EXPECT_EQ(unchanged.exitCode, 0);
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
        Outcome run = RunAndClose("", std::nullopt, true, c.mouseButtons);
        EXPECT_EQ(run.exitCode, 0) << c.what;
        EXPECT_EQ(run.trace, c.trace) << c.what;
        EXPECT_EQ(run.videoMode, 3) << c.what;
        EXPECT_EQ(run.defaultDrive, 'A') << c.what;  // not the program's Exit, which puts C: back
    }
}

}  // namespace
}  // namespace ravelton::testing
