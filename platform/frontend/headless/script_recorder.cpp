#include "platform/frontend/headless/script_recorder.h"

#include <bit>
#include <cstdio>
#include <vector>

#include "platform/devices/clock.h"
#include "platform/devices/pc_keys.h"

namespace ravelton::platform {
namespace {

constexpr double kMicrosPerTick = 1e6 / Clock::kTicksPerSecond;

// The names a key line takes, tried in this order: the named keys, then the main block's
// characters, letters in lower case (KeyByName reads each back to its key).
constexpr const char* kNamedKeys[] = {"Enter", "Esc", "Tab", "Backspace", "Space", "Up", "Down", "Left", "Right", "Home",
                                      "End", "PgUp", "PgDn", "Ins", "Del", "F1", "F2", "F3", "F4", "F5", "F6",
                                      "F7", "F8", "F9", "F10", "F11", "F12"};

std::string WithModifiers(Modifiers mods, const std::string& name) {
    return std::string(mods.shift ? "Shift+" : "") + (mods.ctrl ? "Ctrl+" : "") + (mods.alt ? "Alt+" : "") + name;
}

// The key line that gives this word, preferring the modifiers the user held, then the fewest.
std::optional<std::string> KeyLine(std::uint16_t word, std::uint8_t heldFlags) {
    std::vector<std::string> names(std::begin(kNamedKeys), std::end(kNamedKeys));
    for (int c = 0x21; c < 0x7F; ++c)
        if ((c < 'A' || c > 'Z') && KeyByName(std::string(1, static_cast<char>(c)))) names.emplace_back(1, static_cast<char>(c));
    std::optional<std::string> best;
    int bestCost = 0;
    for (const std::string& name : names) {
        const PcKey key = *KeyByName(name);
        for (int bits = 0; bits < 8; ++bits) {
            const Modifiers mods{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
            if (BiosKeyWord(key, mods) != word) continue;
            int cost = std::popcount(static_cast<unsigned>(bits)) +
                       ((ShiftFlagsFor(mods) & 0x0F) == (heldFlags & 0x0F) ? 0 : 10);
            if (!best || cost < bestCost) best = "key " + WithModifiers(mods, name), bestCost = cost;
        }
    }
    return best;
}

}  // namespace

std::optional<std::string> ScriptRecorder::LineFor(const InputEvent& event) {
    const std::string right = event.button == 1 ? " right" : "";
    const std::string at = std::to_string(event.x) + " " + std::to_string(event.y);
    switch (event.kind) {
        case InputEvent::Kind::Key: {
            if (event.keyWord == 0) return std::nullopt;
            if (auto named = KeyLine(event.keyWord, event.shiftFlags)) return named;
            char word[16];
            std::snprintf(word, sizeof word, "keyword %04X", static_cast<unsigned>(event.keyWord));
            return std::string(word);
        }
        case InputEvent::Kind::MouseMove: return "move " + at;
        case InputEvent::Kind::MouseDown: return "press " + at + right;
        case InputEvent::Kind::MouseUp: return "release" + right;
        case InputEvent::Kind::MouseClick: return "click " + at + right;
        case InputEvent::Kind::ShiftState:
        case InputEvent::Kind::Quit: return std::nullopt;
    }
    return std::nullopt;
}

void ScriptRecorder::WriteWait() {
    auto ticks = static_cast<std::uint64_t>(static_cast<double>(waited_) / kMicrosPerTick);
    if (ticks > ticksWritten_) out_ << "wait " << ticks - ticksWritten_ << '\n';
    ticksWritten_ = std::max(ticks, ticksWritten_);
}

std::optional<InputEvent> ScriptRecorder::NextEvent(const WaitLimit& limit) {
    const MicroTime start = inner_.Now();
    std::optional<InputEvent> event = inner_.NextEvent(limit);
    waited_ += inner_.Now() - start;
    if (!event) return event;
    if (auto line = LineFor(*event)) {
        WriteWait();
        // Each line as it comes, so a session that ends badly is recorded up to there.
        out_ << *line << std::endl;
    } else if (event->kind == InputEvent::Kind::Quit) {
        WriteWait();
        out_ << "# the window was closed here" << std::endl;
    }
    return event;
}

ScriptRecorder::~ScriptRecorder() {
    WriteWait();
    out_.flush();
}

}  // namespace ravelton::platform
