#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/frontend/headless/script.h"
#include "platform/machine/frontend.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

// Runs the machine on virtual time from a script: input comes from the script's lines, one
// line whenever the program waits with nothing pending, and time passes only when the
// script waits or the program spins on the clock. A recording of the window (a script with `at`
// lines) is given back as the machine took it: each group of input at its own step and time,
// every other step ending when it was due, and the run ends where the recording does.
class HeadlessFrontend final : public Frontend {
public:
    explicit HeadlessFrontend(std::vector<ScriptLine> script);

    void Present(const FrameImage& image) override;
    std::optional<InputEvent> NextEvent(const WaitLimit& limit) override;
    MicroTime Now() override { return now_; }
    void SpinWait(MicroTime until, std::uint64_t step) override;
    void Tone(int) override {}
    void Bell() override {}
    bool WantsEveryFrame() const override { return false; }
    void SetPresenter(std::function<void()> presentNow) override { presenter_ = std::move(presentNow); }

    // The picture last presented, as a PNG; a message on failure.
    Expected<void, std::string> WriteShot(const std::string& path);
    bool HasPicture() const { return width_ > 0; }
    // The picture last presented: 0xRRGGBB, row-major, Width() x Height().
    const std::vector<std::uint32_t>& Picture() const { return picture_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    static constexpr MicroTime kSpinStep = 1000;
    static constexpr MicroTime kGraceAfterScript = 1'000'000;
    std::optional<MicroTime> exhaustedAt_;
    std::function<void()> presenter_;
    void Expand(const ScriptLine& line);
    std::optional<InputEvent> Replay(const WaitLimit& limit);
    bool replay_ = false;                     // the script is a recording
    std::optional<std::uint64_t> groupStep_;  // the step whose recorded input is being given
    std::vector<ScriptLine> script_;
    std::size_t next_ = 0;
    std::deque<InputEvent> queued_;
    MicroTime now_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> picture_;
};

// A shot could not be written: the run stops with this message.
struct ShotFailed {
    std::string message;
};

}  // namespace ravelton::platform
