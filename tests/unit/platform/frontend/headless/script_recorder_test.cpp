// What the window's recorder writes for each input: a line the headless runner reads back to the
// very same input.
#include "platform/frontend/headless/script_recorder.h"

#include <gtest/gtest.h>

#include "platform/devices/pc_keys.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/frontend/headless/script.h"

namespace ravelton::platform {
namespace {

// The input the headless runner makes of one script line.
std::optional<InputEvent> Replayed(const std::string& line) {
    auto parsed = ParseScript(line);
    if (!parsed.has_value()) return std::nullopt;
    HeadlessFrontend frontend(parsed.value());
    return frontend.NextEvent({1'000'000, 1'000'000});
}

TEST(ScriptRecorder, EveryKeyWordComesBackFromItsLine) {
    int keys = 0;
    for (int k = 0; k <= static_cast<int>(PcKey::Delete); ++k)
        for (int bits = 0; bits < 8; ++bits) {
            Modifiers mods{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
            auto word = BiosKeyWord(static_cast<PcKey>(k), mods);
            if (!word || *word == 0) continue;
            ++keys;
            InputEvent key{InputEvent::Kind::Key, *word, ShiftFlagsFor(mods)};
            auto line = ScriptRecorder::LineFor(key);
            ASSERT_TRUE(line);
            auto back = Replayed(*line);
            ASSERT_TRUE(back) << *line;
            EXPECT_EQ(back->keyWord, *word) << *line;
        }
    EXPECT_GT(keys, 300);
    // A layout's character that no key name gives (code page 437's e acute on the E key).
    InputEvent accented{InputEvent::Kind::Key, 0x1282, 0};
    EXPECT_EQ(ScriptRecorder::LineFor(accented), "keyword 1282");
    EXPECT_EQ(Replayed("keyword 1282")->keyWord, 0x1282);
}

TEST(ScriptRecorder, MouseInputModifierStateAndClose) {
    const struct {
        InputEvent event;
        std::optional<std::string> line;
    } cases[] = {
        {{InputEvent::Kind::MouseMove, 0, 0, 320, 240}, "move 320 240"},
        {{InputEvent::Kind::MouseDown, 0, 0, 10, 479, 0}, "press 10 479"},
        {{InputEvent::Kind::MouseDown, 0, 0, 639, 0, 1}, "press 639 0 right"},
        {{InputEvent::Kind::MouseUp, 0, 0, 5, 5, 1}, "release right"},
        {{InputEvent::Kind::Key, 0x1071, 0}, "key q"},
        {{InputEvent::Kind::Key, 0x1051, shift_flag::kRightShift}, "key Shift+q"},
        {{InputEvent::Kind::Key, 0x6B00, shift_flag::kAlt}, "key Alt+F4"},
        // Ctrl+A's word comes with Shift held too: the line keeps the modifiers the user held.
        {{InputEvent::Kind::Key, 0x1E01, shift_flag::kCtrl}, "key Ctrl+a"},
        {{InputEvent::Kind::Key, 0x1E01, shift_flag::kCtrl | shift_flag::kLeftShift}, "key Shift+Ctrl+a"},
        {{InputEvent::Kind::ShiftState, 0, shift_flag::kCapsLock}, "shift 40"},
        {{InputEvent::Kind::Quit}, "close"},
        {{InputEvent::Kind::Close}, "close ask"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.value_or("none"));
        EXPECT_EQ(ScriptRecorder::LineFor(c.event), c.line);
        // A close that ends the run and one that asks first come back as themselves.
        if (c.event.kind == InputEvent::Kind::Quit || c.event.kind == InputEvent::Kind::Close) {
            auto back = Replayed(*c.line);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->kind, c.event.kind);
        }
    }
}

// Each line reaches the file as it is taken: a session killed later is recorded up to there.
TEST(ScriptRecorder, EachLineIsOnTheStreamAtOnce) {
    // A stream buffer that counts the flushes asked of it, as a file's would reach the disk.
    struct Held : std::stringbuf {
        int syncs = 0;
        int sync() override { return ++syncs, std::stringbuf::sync(); }
    } held;
    std::ostream file(&held);
    ScriptRecorder recorder(file);
    recorder.Taken({InputEvent::Kind::Key, 0x1071, 0});
    EXPECT_EQ(held.str(), "key q\n");
    EXPECT_EQ(held.syncs, 1);
    recorder.Taken({InputEvent::Kind::MouseMove, 0, 0, 1, 2});
    EXPECT_EQ(held.syncs, 2);
}

}  // namespace
}  // namespace ravelton::platform
