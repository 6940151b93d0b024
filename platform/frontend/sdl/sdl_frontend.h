#pragma once
#include <SDL.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/frontend/sdl/descriptor_watch.h"
#include "platform/frontend/sdl/fullscreen.h"
#include "platform/frontend/sdl/held_keys.h"
#include "platform/frontend/sdl/sdl_owners.h"
#include "platform/frontend/sdl/sdl_speaker.h"
#include "platform/frontend/sdl/window_geometry.h"
#include "platform/machine/frontend.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

// The machine in a window on the desktop, on real time: the picture scaled to the window, the
// keyboard and mouse of the host, the speaker on its sound output. The picture goes to the
// window's own surface, scaled in software: on X a 640x480 picture needs no graphics driver.
// Needs SDL's video set up.
class SdlFrontend final : public Frontend {
public:
    using Clock = std::chrono::steady_clock;
    // The window, or SDL's reason. scale 0: the largest that fits. The machine's time runs from
    // `start`. `middlePastes`: the machine's mouse has no middle button, and the host's pastes
    // the selection.
    static Expected<std::unique_ptr<SdlFrontend>, std::string> Open(const std::string& title, int scale,
                                                                    Clock::time_point start = Clock::now(),
                                                                    bool middlePastes = true);
    ~SdlFrontend() override;

    void Present(const FrameImage& image) override;
    std::optional<InputEvent> NextEvent(const WaitLimit& limit) override;
    MicroTime Now() override;
    void SpinWait(MicroTime until, std::uint64_t step) override;
    void Tone(int hz) override { speaker_.Tone(hz); }
    void Bell() override { speaker_.Bell(); }

private:
    SdlFrontend(WindowOwner window, std::string title, Clock::time_point start, bool middlePastes);
    void Handle(const SDL_Event& event);
    void HandleKeyDown(const SDL_KeyboardEvent& key);
    void FollowShiftState(std::uint16_t sdlMods);
    void QueueKey(std::uint16_t word);
    // Types the text (SDL's, freed here; nullptr for none).
    void Paste(char* text);
    void QueueMouse(InputEvent::Kind kind, int windowX, int windowY, int button);
    // Shows the rows first..last of the picture (all of the window when the picture does not lie on
    // whole window pixels, or with `everything`, black around it).
    void Draw(SDL_Surface* picture, int first, int last, bool everything);
    void Redraw() {
        if (frame_) Draw(frame_.get(), 0, frame_->h - 1, true);
    }
    // Where the picture sits in a drawable area of this size, in the window or full screen.
    PictureArea Area(int width, int height) const;
    static bool RowIsBlack(const SDL_Surface* picture, int y);

    WindowOwner window_;
    std::unique_ptr<std::uint32_t[]> framePixels_;
    SurfaceOwner frame_;        // the picture last presented, on framePixels_
    bool windowBlack_ = false;  // the window shows the display's black background alone
    std::string title_;
    Fullscreen fullscreen_;
    SdlSpeaker speaker_;
    std::deque<InputEvent> queued_;
    HeldKeys held_;
    int shiftState_ = -1;   // as last reported; -1 before the first report
    Uint32 wakeEvent_ = 0;  // what a descriptor watch wakes a wait with; registered at the first watch
    Clock::time_point start_;
    bool middlePastes_;
    std::optional<DescriptorWatch> endWatch_;  // on the terminal signals' pipe, for the window's life
};

}  // namespace ravelton::platform
