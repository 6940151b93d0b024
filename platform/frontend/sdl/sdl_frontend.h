#pragma once
#include <SDL.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "platform/machine/frontend.h"
#include "platform/frontend/sdl/fullscreen.h"
#include "platform/frontend/sdl/sdl_speaker.h"
#include "platform/frontend/sdl/sdl_owners.h"
#include "platform/frontend/sdl/window_geometry.h"

namespace ravelton::platform {

// The machine in a window on the desktop, on real time: the picture scaled to the window, the
// keyboard and mouse of the host, the speaker on its sound output. Needs SDL's video set up.
class SdlFrontend final : public Frontend {
public:
    // The window, or nullptr with SDL's reason in *error. scale 0: the largest that fits.
    static std::unique_ptr<SdlFrontend> Open(const std::string& title, int scale, std::string* error);
    ~SdlFrontend() override;

    void Present(const FrameImage& image) override;
    std::optional<InputEvent> NextEvent(MicroTime deadline) override;
    MicroTime Now() override;
    void SpinWait() override;
    void Tone(int hz) override { speaker_.Tone(hz); }
    void Bell() override { speaker_.Bell(); }
    bool ConfirmQuitLosingChanges() override;

private:
    SdlFrontend(WindowOwner window, RendererOwner renderer, std::string title);
    void Handle(const SDL_Event& event);
    void HandleKeyDown(const SDL_KeyboardEvent& key);
    void FollowShiftState(std::uint16_t sdlMods);
    void QueueMouse(InputEvent::Kind kind, int windowX, int windowY, int button);
    void Redraw();
    PictureArea Area() const;

    WindowOwner window_;
    RendererOwner renderer_;
    TextureOwner texture_;
    int textureWidth_ = 0, textureHeight_ = 0;
    std::string title_;
    Fullscreen fullscreen_;
    SdlSpeaker speaker_;
    std::deque<InputEvent> queued_;
    int shiftState_ = -1;  // as last reported; -1 before the first report
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace ravelton::platform
