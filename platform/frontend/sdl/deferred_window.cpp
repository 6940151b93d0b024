#include "platform/frontend/sdl/deferred_window.h"

#include <algorithm>
#include <iostream>
#include <thread>
#include <utility>

#include "platform/frontend/sdl/misuse.h"
#include "platform/frontend/sdl/video_start.h"
#include "platform/frontend/sdl/window_geometry.h"
#include "platform/machine/run_end.h"

namespace ravelton::platform {

DeferredWindow::DeferredWindow(std::string title, int scale, std::chrono::steady_clock::time_point start, bool middlePastes)
    : title_(std::move(title)), scale_(scale), start_(start), middlePastes_(middlePastes) {}

MicroTime DeferredWindow::Now() {
    // The window's own clock runs from the same moment.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

void DeferredWindow::SpinWait(MicroTime until, std::uint64_t step) {
    if (window_) window_->SpinWait(until, step);
    else std::this_thread::sleep_for(std::chrono::microseconds(std::max<MicroTime>(until - Now(), 0)));
}

void DeferredWindow::Tone(int hz) {
    // Silence before there is a window is what there already is.
    if (hz == 0 && !window_) return;
    Window().Tone(hz);
}

SdlFrontend& DeferredWindow::Window() {
    if (window_) return *window_;
    if (!OnMainThread()) Misuse("the window is opened on the main thread only");
    // A scale the desktop has no room for gives way to the largest that fits, with a word.
    int scale = scale_;
    if (SDL_Rect usable{}; scale > 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const ScaleChoice choice = ChooseScale(scale, usable.w, usable.h);
        if (choice.reduced)
            std::cerr << "ravelton: --scale " << scale << " does not fit the desktop (" << usable.w << "x" << usable.h
                      << "); the window is at --scale " << choice.scale << "\n";
        scale = choice.scale;
    }
    auto opened = SdlFrontend::Open(title_, scale, start_, middlePastes_);
    if (!opened) {
        // Nothing more of the program can be shown: its run ends here.
        opened_ = Fail(std::move(opened).error());
        throw ProgramTerminated{kExitNoWindow};
    }
    window_ = std::move(opened).value();
    return *window_;
}

}  // namespace ravelton::platform
