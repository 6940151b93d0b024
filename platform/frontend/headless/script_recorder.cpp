#include "platform/frontend/headless/script_recorder.h"

#include <bit>
#include <cstdio>
#include <vector>

#include "platform/devices/clock.h"
#include "platform/devices/pc_keys.h"

namespace ravelton::platform {
namespace {

// The names a key line takes, tried in this order: the named keys, then the main block's
// characters, letters in lower case (KeyByName reads each back to its key).
constexpr const char* kNamedKeys[] = {"Enter", "Esc", "Tab",  "Backspace", "Space", "Up",  "Down", "Left", "Right",
                                      "Home",  "End", "PgUp", "PgDn",      "Ins",   "Del", "F1",   "F2",   "F3",
                                      "F4",    "F5",  "F6",   "F7",        "F8",    "F9",  "F10",  "F11",  "F12"};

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
            int cost = std::popcount(static_cast<unsigned>(bits)) + ((ShiftFlagsFor(mods) & 0x0F) == (heldFlags & 0x0F) ? 0 : 10);
            if (!best || cost < bestCost) best = "key " + WithModifiers(mods, name), bestCost = cost;
        }
    }
    return best;
}

}  // namespace

std::optional<std::string> ScriptRecorder::LineFor(const InputEvent& event) {
    const std::string right = event.button == 1 ? " right" : "";
    const std::string at = std::to_string(event.x) + " " + std::to_string(event.y);
    char hex[16];
    switch (event.kind) {
        case InputEvent::Kind::Key: {
            const std::string refused = event.refused ? "refused " : "";
            if (event.keyWord != 0)
                if (auto named = KeyLine(event.keyWord, event.shiftFlags)) return refused + *named;
            std::snprintf(hex, sizeof hex, "keyword %04X", static_cast<unsigned>(event.keyWord));
            return refused + hex;
        }
        case InputEvent::Kind::MouseMove: return "move " + at;
        case InputEvent::Kind::MouseDown: return "press " + at + right;
        case InputEvent::Kind::MouseUp: return "release" + right;
        case InputEvent::Kind::MouseClick: return "click " + at + right;
        case InputEvent::Kind::ShiftState:
            std::snprintf(hex, sizeof hex, "shift %02X", static_cast<unsigned>(event.shiftFlags));
            return std::string(hex);
        case InputEvent::Kind::Quit: return "close";
        case InputEvent::Kind::Close: return "close ask";
        case InputEvent::Kind::ClockSet: return "clock " + ClockText(ClockSettingAt(event.localMicros));
    }
    return std::nullopt;
}

void ScriptRecorder::Step(std::uint64_t step, MicroTime time) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%lld.%06lld", static_cast<long long>(time / 1'000'000),
                  static_cast<long long>(time % 1'000'000));
    out_ << "at " << step << ' ' << seconds << '\n';
}

void ScriptRecorder::Taken(const InputEvent& event) {
    // Each line as it comes, so a session that ends badly is recorded up to there.
    if (auto line = LineFor(event)) out_ << *line << std::endl;
}

}  // namespace ravelton::platform
