#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "platform/frontend/sdl/sdl_frontend.h"
#include "platform/machine/frontend.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

// The exit code of a run that had no window to show the program in.
inline constexpr int kExitNoWindow = 2;

// The window front-end whose window is opened when the machine first needs it, normally for the
// program's first picture. Until then nothing of it calls SDL, so that the machine can be built
// with it on a worker while SDL's video starts; the window itself is opened, and used, on the
// main thread only, after that start. When it cannot be opened, the run ends there (as DOS ends
// a program, with kExitNoWindow) and Opened() says why.
class DeferredWindow final : public Frontend {
public:
    // scale 0: the largest that fits the desktop. The machine's time runs from `start`.
    // `middlePastes`: the host's middle button pastes (the machine's mouse has none).
    DeferredWindow(std::string title, int scale, std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(),
                   bool middlePastes = true);

    void Present(const FrameImage& image) override { Window().Present(image); }
    std::optional<InputEvent> NextEvent(const WaitLimit& limit) override { return Window().NextEvent(limit); }
    MicroTime Now() override;
    void SpinWait(MicroTime until, std::uint64_t step) override;
    void Tone(int hz) override;
    void Bell() override { Window().Bell(); }

    // The window, once needed, was opened; or why it could not be.
    const Expected<void, std::string>& Opened() const { return opened_; }

private:
    SdlFrontend& Window();

    std::string title_;
    int scale_;
    std::chrono::steady_clock::time_point start_;
    bool middlePastes_;
    std::unique_ptr<SdlFrontend> window_;
    Expected<void, std::string> opened_;
};

}  // namespace ravelton::platform
