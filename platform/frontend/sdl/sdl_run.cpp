#include "platform/frontend/sdl/sdl_run.h"

#include <iostream>
#include <optional>
#include <string>

#include "platform/frontend/headless/script_recorder.h"
#include "platform/frontend/sdl/deferred_window.h"
#include "platform/frontend/sdl/environment.h"
#include "platform/frontend/sdl/video_start.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"

namespace ravelton::platform {
namespace {

constexpr int kNoWindow = 2;

int NoWindow(const std::string& why) {
    std::cerr << "ravelton: cannot open a window: " << why << "; --headless --script FILE runs without a display\n";
    return kNoWindow;
}

}  // namespace

int RunInWindow(const WindowRun& run, const ProgramEntry& program, const std::string& title) {
    // Without a desktop SDL may still find a console video driver; a user who wants one names it.
    if (!NonEmptyEnvironment("DISPLAY") && !NonEmptyEnvironment("WAYLAND_DISPLAY") && !NonEmptyEnvironment("SDL_VIDEODRIVER"))
        return NoWindow("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    // The window opens at the program's first picture; the machine is built while SDL starts.
    VideoStart video;
    DeferredWindow frontend(video, title, run.scale, run.start);
    try {
        Trace trace(run.trace);
        std::optional<ScriptRecorder> recorder;
        if (run.record) recorder.emplace(*run.record);
        Machine machine(run.config, frontend, trace);
        if (recorder) machine.RecordInputTo(&*recorder);
        program(machine);
        return 0;  // a program that returns ends as DOS ends it: code 0
    } catch (const ProgramTerminated& end) {
        return end.exitCode;
    } catch (const WindowUnavailable& failure) {
        return NoWindow(failure.what());
    }
}

}  // namespace ravelton::platform

