#include "platform/frontend/headless/headless_frontend.h"

#include <algorithm>

#include "platform/devices/clock.h"
#include "platform/devices/pc_keys.h"
#include "platform/frontend/headless/png_writer.h"
#include "platform/machine/run_end.h"

namespace ravelton::platform {
namespace {
constexpr double kMicrosPerTick = 1e6 / Clock::kTicksPerSecond;
}

HeadlessFrontend::HeadlessFrontend(std::vector<ScriptLine> script) : script_(std::move(script)) {
    replay_ = std::ranges::any_of(script_, [](const ScriptLine& line) { return line.kind == ScriptLine::Kind::At; });
}

void HeadlessFrontend::Present(const FrameImage& image) {
    if (image.width == width_ && image.height == height_ && picture_.size() == image.pixels.size()) {
        auto first = static_cast<std::size_t>(std::max(image.firstChangedRow, 0)) * static_cast<std::size_t>(width_);
        auto last = static_cast<std::size_t>(std::min(image.lastChangedRow + 1, height_)) * static_cast<std::size_t>(width_);
        if (first < last)
            std::copy(image.pixels.begin() + static_cast<std::ptrdiff_t>(first),
                      image.pixels.begin() + static_cast<std::ptrdiff_t>(last),
                      picture_.begin() + static_cast<std::ptrdiff_t>(first));
        return;
    }
    width_ = image.width;
    height_ = image.height;
    picture_.assign(image.pixels.begin(), image.pixels.end());
}

Expected<void, std::string> HeadlessFrontend::WriteShot(const std::string& path) {
    if (presenter_) presenter_();
    if (!HasPicture()) return Fail("nothing has been shown yet");
    return WritePng(path, width_, height_, picture_);
}

void HeadlessFrontend::Expand(const ScriptLine& line) {
    auto button = line.right ? 1 : 0;
    switch (line.kind) {
        case ScriptLine::Kind::Key:
        case ScriptLine::Kind::Type:
            for (const KeyStroke& stroke : line.keys) {
                InputEvent event{InputEvent::Kind::Key};
                event.keyWord = BiosKeyWord(stroke.key, stroke.mods).value_or(0);
                event.shiftFlags = ShiftFlagsFor(stroke.mods);
                event.refused = line.refused;
                queued_.push_back(event);
            }
            break;
        case ScriptLine::Kind::KeyWord: {
            InputEvent event{InputEvent::Kind::Key, line.keyWord, 0};
            event.refused = line.refused;
            queued_.push_back(event);
            break;
        }
        case ScriptLine::Kind::Shift: queued_.push_back({InputEvent::Kind::ShiftState, 0, line.shiftFlags}); break;
        case ScriptLine::Kind::Close: queued_.push_back({line.asks ? InputEvent::Kind::Close : InputEvent::Kind::Quit}); break;
        case ScriptLine::Kind::Clock: {
            InputEvent set{InputEvent::Kind::ClockSet};
            set.localMicros = line.micros;
            queued_.push_back(set);
            break;
        }
        case ScriptLine::Kind::At: break;
        case ScriptLine::Kind::Click: queued_.push_back({InputEvent::Kind::MouseClick, 0, 0, line.x, line.y, button}); break;
        case ScriptLine::Kind::Press: queued_.push_back({InputEvent::Kind::MouseDown, 0, 0, line.x, line.y, button}); break;
        case ScriptLine::Kind::Release: queued_.push_back({InputEvent::Kind::MouseUp, 0, 0, 0, 0, button}); break;
        case ScriptLine::Kind::Move: queued_.push_back({InputEvent::Kind::MouseMove, 0, 0, line.x, line.y, 0}); break;
        case ScriptLine::Kind::Wait: now_ += static_cast<MicroTime>(line.ticks * kMicrosPerTick + 0.5); break;
        case ScriptLine::Kind::Shot: {
            // Ends the run: the frontend's caller is the machine, deep inside the program.
            if (auto written = WriteShot(line.path); !written)
                throw ShotFailed{"line " + std::to_string(line.lineNumber) + ": cannot write shot " + line.path + ": " +
                                 written.error()};
            break;
        }
    }
}

void HeadlessFrontend::SpinWait(MicroTime until, std::uint64_t step) {
    now_ = std::max(now_, until);
    // A spin the window's host held up past its moment: the recording says how long.
    if (replay_ && next_ < script_.size() && script_[next_].kind == ScriptLine::Kind::At && script_[next_].step <= step)
        now_ = std::max(now_, script_[next_++].micros);
}

std::optional<InputEvent> HeadlessFrontend::Replay(const WaitLimit& limit) {
    for (;;) {
        if (!queued_.empty()) {
            InputEvent event = queued_.front();
            queued_.pop_front();
            return event;
        }
        if (next_ >= script_.size()) {
            // The recording ends here: after the last step it names, so does the run, at the
            // first wait that would wait (one with input pending or a quit taken ends at once).
            if (groupStep_ == limit.step || limit.change <= now_) return std::nullopt;
            throw ScriptExhausted{};
        }
        const ScriptLine& line = script_[next_];
        if (line.kind == ScriptLine::Kind::At) {
            if (groupStep_ == limit.step) return std::nullopt;  // this step's input is all given
            if (line.step > limit.step) {
                // A step the window ended when it was due; a run that went another way than the
                // recording still reaches the next recorded moment. A wait of the shell escape
                // that took nothing in the window gives the shell a tick of time.
                const MicroTime due = limit.wakeFd >= 0 ? std::max(now_, limit.tick) : limit.change;
                now_ = std::max(now_, std::min(due, line.micros));
                return std::nullopt;
            }
            now_ = std::max(now_, line.micros);
            groupStep_ = limit.step;
            ++next_;
            continue;
        }
        ++next_;
        if (line.kind == ScriptLine::Kind::Wait) {
            now_ += static_cast<MicroTime>(line.ticks * kMicrosPerTick + 0.5);
            continue;
        }
        // Lines before the first step, or added to the recording by hand, come at this step.
        groupStep_ = limit.step;
        Expand(line);
    }
}

std::optional<InputEvent> HeadlessFrontend::NextEvent(const WaitLimit& limit) {
    if (replay_) return Replay(limit);
    // Virtual time goes from tick to tick, whatever the program watches.
    const MicroTime deadline = limit.tick;
    while (now_ < deadline) {
        if (!queued_.empty()) {
            InputEvent event = queued_.front();
            queued_.pop_front();
            return event;
        }
        if (next_ >= script_.size()) {
            // Out of lines: time passes as for a user who stopped, so the last action can finish
            // (a click's release, a button's flash); then the run ends.
            if (!exhaustedAt_) exhaustedAt_ = now_;
            if (now_ - *exhaustedAt_ >= kGraceAfterScript) throw ScriptExhausted{};
            now_ = std::max(deadline, now_ + kSpinStep);
            return std::nullopt;
        }
        Expand(script_[next_++]);
    }
    // Input is waiting for the program: the wait ends at once.
    now_ = std::max(now_, deadline);
    return std::nullopt;
}

}  // namespace ravelton::platform
