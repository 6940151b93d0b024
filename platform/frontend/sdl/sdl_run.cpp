#include "platform/frontend/sdl/sdl_run.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "platform/frontend/headless/script_recorder.h"
#include "platform/frontend/sdl/deferred_window.h"
#include "platform/frontend/sdl/environment.h"
#include "platform/frontend/sdl/video_start.h"
#include "platform/machine/end_signals.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "platform/text/printable.h"

namespace ravelton::platform {
namespace {

int NoWindow(const std::string& why) {
    std::cerr << "ravelton: cannot open a window: " << why << "; --headless --script FILE runs without a display\n";
    return kExitNoWindow;
}

}  // namespace

int RunInWindow(const WindowRun& run, const ProgramEntry& program, const std::string& title, ThreadStart thread) {
    // Without a desktop SDL may still find a console video driver; a user who wants one names it.
    if (!NonEmptyEnvironment("DISPLAY") && !NonEmptyEnvironment("WAYLAND_DISPLAY") && !NonEmptyEnvironment("SDL_VIDEODRIVER"))
        return NoWindow("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    // The terminal signals are the machine's before SDL starts, which then leaves them alone.
    EndSignals signals;
    // SDL's video starts here, on the main thread, while the machine is built on a worker; then
    // the program runs here, and the window opens at its first picture.
    VideoStart video;
    DeferredWindow frontend(title, run.scale, run.start, run.config.mouseButtons < 3);
    Trace trace(run.trace);
    std::optional<ScriptRecorder> recorder;
    if (run.record) recorder.emplace(*run.record);
    Expected<std::unique_ptr<Machine>, std::string> built;
    if (auto started = video.Start([&] { built = Machine::Create(run.config, frontend, trace, TakeDrives(run.drives)); }, thread);
        !started)
        return NoWindow(started.error());
    // A drive the launcher checked can still be gone by now (a host directory removed meanwhile).
    if (!built) {
        std::cerr << "ravelton: " << TerminalText(built.error()) << '\n';
        return kExitBadDrive;
    }
    std::unique_ptr<Machine>& machine = *built;
    if (recorder) machine->RecordInputTo(&*recorder);
    try {
        program(*machine);
        return 0;  // a program that returns ends as DOS ends it: code 0
    } catch (const ProgramTerminated& end) {
        if (const auto& opened = frontend.Opened(); !opened) return NoWindow(opened.error());
        return end.exitCode;
    }
}

}  // namespace ravelton::platform
