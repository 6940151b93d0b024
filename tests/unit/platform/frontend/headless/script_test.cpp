/*
 * Feeds script text to ParseScript and compares the lines or the error it returns. Small builders
 * fill in the fields a command uses and leave the others of a ScriptLine at their defaults, which
 * gives the table of good lines its expected values. The table of bad lines fixes both the line
 * number and the exact wording of the error. The last two tests cover numbering across a longer
 * script and the limit on a line's length.
 */
#include "platform/frontend/headless/script.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace ravelton::platform {
namespace {

using enum PcKey;
using Kind = ScriptLine::Kind;

constexpr Modifiers kPlain{};
constexpr Modifiers kShift{.shift = true};

// Serves both key commands: a key line holds one stroke, a type line one for each character typed.
ScriptLine Keys(Kind kind, std::vector<KeyStroke> keys) {
    ScriptLine line;
    line.kind = kind;
    line.keys = std::move(keys);
    return line;
}

// The line number stays unset here, as in the other builders; the test that compares the lines
// fills it in.
ScriptLine At(Kind kind, int x, int y, bool right = false) {
    ScriptLine line;
    line.kind = kind;
    line.x = x;
    line.y = y;
    line.right = right;
    return line;
}

// A release line names a button but no place, so x and y stay 0.
ScriptLine Release(bool right) { return At(Kind::Release, 0, 0, right); }

ScriptLine Wait(std::uint32_t ticks) {
    ScriptLine line;
    line.kind = Kind::Wait;
    line.ticks = ticks;
    return line;
}

ScriptLine Shot(std::string path) {
    ScriptLine line;
    line.kind = Kind::Shot;
    line.path = std::move(path);
    return line;
}

// Command, key and modifier names are taken in either case. A type line turns characters into the
// strokes that type them, so "Hi !" becomes Shift+H, I, Space and Shift+1. It also keeps its
// blanks: of "type  a " just the one blank after the command is dropped, leaving Space, A, Space,
// while key and shot lines lose the blanks around their argument. A plus sign after the last
// separator is itself the key, as in "Shift++". Leading zeros do not make a number octal: "007 08"
// is 7 and 8.
TEST(ScriptTest, GoodLines) {
    const struct {
        const char* text;
        ScriptLine line;
    } cases[] = {
        {"key q", Keys(Kind::Key, {{Q, kPlain}})},
        {"key Q", Keys(Kind::Key, {{Q, kPlain}})},
        {"key Alt+F4", Keys(Kind::Key, {{F4, {.alt = true}}})},
        {"key shift+TAB", Keys(Kind::Key, {{Tab, kShift}})},
        {"key Ctrl+Alt+Del", Keys(Kind::Key, {{Delete, {.ctrl = true, .alt = true}}})},
        {"key alt+CTRL+Shift+Up", Keys(Kind::Key, {{Up, {.shift = true, .ctrl = true, .alt = true}}})},
        {"key Ctrl+1", Keys(Kind::Key, {{Digit1, {.ctrl = true}}})},
        {"key +", Keys(Kind::Key, {{KeypadPlus, kPlain}})},
        {"key Shift++", Keys(Kind::Key, {{KeypadPlus, kShift}})},
        {"key Ctrl+-", Keys(Kind::Key, {{Minus, {.ctrl = true}}})},
        {"  KEY\tPgDn  ", Keys(Kind::Key, {{PageDown, kPlain}})},
        {"type Hi !", Keys(Kind::Type, {{H, kShift}, {I, kPlain}, {Space, kPlain}, {Digit1, kShift}})},
        {"type  a ", Keys(Kind::Type, {{Space, kPlain}, {A, kPlain}, {Space, kPlain}})},
        {"type #", Keys(Kind::Type, {{Digit3, kShift}})},
        {"click 0 0", At(Kind::Click, 0, 0)},
        {"click 639 479 right", At(Kind::Click, 639, 479, true)},
        {"click 007 08", At(Kind::Click, 7, 8)},
        {"press 10 20 RIGHT", At(Kind::Press, 10, 20, true)},
        {"release", Release(false)},
        {"release right", Release(true)},
        {"move 320 240", At(Kind::Move, 320, 240)},
        {"wait 0", Wait(0)},
        {"wait 10000000", Wait(10'000'000)},
        {"keyword 8200",
         [] {
             // The digits are read as hexadecimal without a prefix: 8200 is 0x8200, not the
             // decimal number.
             ScriptLine l;
             l.kind = Kind::KeyWord;
             l.keyWord = 0x8200;
             return l;
         }()},
        {"shot out/a b.png", Shot("out/a b.png")},
        {"shot   x.PNG  ", Shot("x.PNG")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = ParseScript(c.text);
        // Null stands for a refused script, so the row reports the parser's message and the loop
        // goes on to the next one.
        const auto* lines = (result ? &*result : nullptr);
        if (!lines) {
            ADD_FAILURE() << result.error().message;
            continue;
        }
        ScriptLine expected = c.line;
        // Each row is a script of a single line, and numbering starts at 1.
        expected.lineNumber = 1;
        EXPECT_EQ(lines->size(), 1u);
        // The size check above does not stop the test, so front() needs its own guard against an
        // empty result.
        EXPECT_TRUE(!lines->empty() && lines->front() == expected);
    }
}

TEST(ScriptTest, BadLines) {
    // The text is a std::string because the two overlong rows are built at run time. Each is one
    // byte past the limit: "type " is 5 bytes and limit - 4 letters follow, or one '#' is followed
    // by as many as the limit allows.
    const struct {
        std::string text;
        int lineNumber;
        const char* message;
    } cases[] = {
        {"key F13", 1, "line 1: unknown key 'F13'"},
        {"key !", 1, "line 1: unknown key '!'"},
        {"key Shift+", 1, "line 1: unknown key 'Shift+'"},
        {"key", 1, "line 1: 'key' needs a key name"},
        {"key a b", 1, "line 1: unexpected 'b'"},
        {"key Meta+a", 1, "line 1: unknown modifier 'Meta' in 'Meta+a'"},
        {"key Shift+shift+a", 1, "line 1: modifier 'Shift' given twice in 'Shift+shift+a'"},
        {"type", 1, "line 1: 'type' needs text to type"},
        {"type ", 1, "line 1: 'type' needs text to type"},
        {"type caf\xC3\xA9", 1, "line 1: no key types the character 0xC3"},
        {"type a\tb", 1, "line 1: no key types the character 0x09"},
        {"click 640 0", 1, "line 1: x must be a number from 0 to 639, not '640'"},
        {"click 0 480", 1, "line 1: y must be a number from 0 to 479, not '480'"},
        {"press -1 0", 1, "line 1: x must be a number from 0 to 639, not '-1'"},
        {"click 1", 1, "line 1: 'click' needs x and y"},
        {"click 1 2 left", 1, "line 1: unexpected 'left'"},
        {"press 1 2 right x", 1, "line 1: unexpected 'x'"},
        {"move 1 2 3", 1, "line 1: unexpected '3'"},
        {"release left", 1, "line 1: unexpected 'left'"},
        {"wait", 1, "line 1: 'wait' needs a number of ticks"},
        {"wait 10000001", 1, "line 1: ticks must be a number from 0 to 10000000, not '10000001'"},
        {"wait 99999999999999999999", 1, "line 1: ticks must be a number from 0 to 10000000, not '99999999999999999999'"},
        {"wait +5", 1, "line 1: ticks must be a number from 0 to 10000000, not '+5'"},
        {"wait 1.5", 1, "line 1: ticks must be a number from 0 to 10000000, not '1.5'"},
        {"shot", 1, "line 1: 'shot' needs a file name"},
        {"shot a.jpg", 1, "line 1: screenshot file 'a.jpg' must end in .png"},
        {"shot .png", 1, "line 1: screenshot file '.png' must end in .png"},
        {"keyword", 1, "line 1: 'keyword' needs a key word in hexadecimal"},
        {"keyword 12345", 1, "line 1: a key word must be 1 to 4 hexadecimal digits, not '12345'"},
        {"keyword 1E6G", 1, "line 1: a key word must be 1 to 4 hexadecimal digits, not '1E6G'"},
        {"keyq", 1, "line 1: unknown command 'keyq'"},
        {"close now", 1, "line 1: unexpected 'now'"},
        {"close ask now", 1, "line 1: unexpected 'now'"},
        {"key q # note", 1, "line 1: unexpected '#'"},
        // Comments, blank lines and CRLF count as lines; the first bad line wins.
        {"# start\r\n\r\n   \r\nkey q\r\nwait 5\r\njump\r\nkey F13\r\n", 6, "line 6: unknown command 'jump'"},
        // What a message quotes from the line cannot drive the terminal.
        {"key \x1B[2J", 1, "line 1: unknown key '\\x1B[2J'"},
        {"jump\xC3\xA9", 1, "line 1: unknown command 'jump\\xC3\\xA9'"},
        {"click 1\x7F 2", 1, "line 1: x must be a number from 0 to 639, not '1\\x7F'"},
        // A line past the limit is refused before anything reads it, a comment as well.
        {"key q\ntype " + std::string(kMaxScriptLineBytes - 4, 'a') + "\nkey q\n", 2, "line 2: longer than 1048576 bytes"},
        {"#" + std::string(kMaxScriptLineBytes, '#'), 1, "line 1: longer than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = ParseScript(c.text);
        // Null means the script was accepted, which is the failure here.
        const auto* error = (result ? nullptr : &result.error());
        if (!error) {
            ADD_FAILURE() << "accepted";
            continue;
        }
        EXPECT_EQ(error->lineNumber, c.lineNumber);
        EXPECT_EQ(error->message, c.message);
    }
}

TEST(ScriptTest, WholeScriptKeepsLineNumbersAndDropsLineEnds) {
    const auto result = ParseScript("\xEF\xBB\xBF# demo\r\n  # indented comment\nkey Enter\r\n\ntype ab \r\nwait 3");
    const auto* lines = (result ? &*result : nullptr);
    ASSERT_TRUE(lines) << result.error().message;
    // Has to stop the test on a wrong count, since the entries are indexed below.
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[0].lineNumber, 3);
    EXPECT_EQ((*lines)[0].keys, (std::vector<KeyStroke>{{Enter, kPlain}}));
    EXPECT_EQ((*lines)[1].lineNumber, 5);
    // The blank before the CRLF is text to type; the carriage return belongs to the line end and
    // is not.
    EXPECT_EQ((*lines)[1].keys, (std::vector<KeyStroke>{{A, kPlain}, {B, kPlain}, {Space, kPlain}}));
    EXPECT_EQ((*lines)[2].lineNumber, 6);
    EXPECT_EQ((*lines)[2].ticks, 3u);
    EXPECT_TRUE(ParseScript("").value().empty());
}

TEST(ScriptTest, ALineMayBeAsLongAsTheLimitWithoutItsLineEnd) {
    // "type " and limit - 5 letters make exactly the limit. Were the carriage return counted, the
    // line would be one byte over and refused. The key line after it shows that parsing goes on
    // past a line of full length.
    const std::string text = "type " + std::string(kMaxScriptLineBytes - 5, 'a') + "\r\nkey q";
    const auto result = ParseScript(text);
    const auto* lines = (result ? &*result : nullptr);
    ASSERT_TRUE(lines) << result.error().message;
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ((*lines)[0].keys.size(), kMaxScriptLineBytes - 5);
}

}  // namespace
}  // namespace ravelton::platform
