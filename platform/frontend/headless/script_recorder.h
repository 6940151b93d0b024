#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "platform/machine/frontend.h"

namespace ravelton::platform {

// Stands between the machine and a front-end on real time (the window) and writes what the user
// does as a headless script: keys, mouse presses, releases and moves as they reach the machine,
// and before each the time the machine spent waiting for input since the one before, in ticks.
// Busy time (a pause, a flash) is not written: the replay spends its own. Replayed headless with
// the same machine options, the script gives the same input at the same points of the run.
class ScriptRecorder final : public Frontend {
public:
    ScriptRecorder(Frontend& inner, std::ostream& out) : inner_(inner), out_(out) {}
    // The wait after the last input, so the replay ends as long after it.
    ~ScriptRecorder() override;

    void Present(const FrameImage& image) override { inner_.Present(image); }
    std::optional<InputEvent> NextEvent(const WaitLimit& limit) override;
    MicroTime Now() override { return inner_.Now(); }
    void SpinWait() override { inner_.SpinWait(); }
    void Tone(int hz) override { inner_.Tone(hz); }
    void Bell() override { inner_.Bell(); }
    bool WantsEveryFrame() const override { return inner_.WantsEveryFrame(); }
    void SetPresenter(std::function<void()> presentNow) override { inner_.SetPresenter(std::move(presentNow)); }
    bool ConfirmQuitLosingChanges() override { return inner_.ConfirmQuitLosingChanges(); }

    // The script line of an input, or nullopt for what a script does not give (the real
    // modifier state, a close of the window).
    static std::optional<std::string> LineFor(const InputEvent& event);

private:
    void WriteWait();
    Frontend& inner_;
    std::ostream& out_;
    MicroTime waited_ = 0;  // inside NextEvent since the start
    std::uint64_t ticksWritten_ = 0;
};

}  // namespace ravelton::platform
