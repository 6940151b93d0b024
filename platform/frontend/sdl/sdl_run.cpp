#include "platform/frontend/sdl/sdl_run.h"

#include <SDL.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "platform/frontend/headless/script_recorder.h"
#include "platform/frontend/sdl/sdl_frontend.h"
#include "platform/frontend/sdl/sdl_leak_check.h"
#include "platform/frontend/sdl/video_start.h"
#include "platform/frontend/sdl/window_geometry.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"

namespace ravelton::platform {
namespace {

constexpr int kNoWindow = 2;

int NoWindow(const std::string& why) {
    std::cerr << "ravelton: cannot open a window: " << why << "; --headless --script FILE runs without a display\n";
    return kNoWindow;
}

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// SDL's video, for as long as the run lasts.
struct SdlVideo {
    bool ready = StartVideo();
    ~SdlVideo() {
        CheckLeaksBeforeSdlQuit();
        SDL_Quit();
    }
};

}  // namespace

int RunInWindow(const WindowRun& run, const ProgramEntry& program, const std::string& title) {
    // Without a desktop SDL may still find a console video driver; a user who wants one names it.
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("SDL_VIDEODRIVER"))
        return NoWindow("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    SdlVideo video;
    if (!video.ready) return NoWindow(SDL_GetError());
    // A scale the desktop has no room for gives way to the largest that fits, with a word.
    int scale = run.scale;
    if (SDL_Rect usable{}; scale > 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const ScaleChoice choice = ChooseScale(scale, usable.w, usable.h);
        if (choice.reduced)
            std::cerr << "ravelton: --scale " << scale << " does not fit the desktop (" << usable.w << "x" << usable.h
                      << "); the window is at --scale " << choice.scale << "\n";
        scale = choice.scale;
    }
    std::string error;
    auto frontend = SdlFrontend::Open(title, scale, &error);
    if (!frontend) return NoWindow(error);
    Trace trace(run.trace);
    std::optional<ScriptRecorder> recorder;
    if (run.record) recorder.emplace(*frontend, *run.record);
    Machine machine(run.config, recorder ? static_cast<Frontend&>(*recorder) : *frontend, trace);
    try {
        program(machine);
        return 0;  // a program that returns ends as DOS ends it: code 0
    } catch (const ProgramTerminated& end) {
        return end.exitCode;
    }
}

}  // namespace ravelton::platform

