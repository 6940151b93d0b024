// The chirp, the tick pause, the one-line entry and the range check, driven as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "app/program.h"
#include "tests/fixtures/glyph_pixels.h"
#include "tests/fixtures/scenario.h"
#include "ui/bios_ticks.h"
#include "ui/check_range.h"
#include "ui/chirp.h"
#include "ui/colours.h"
#include "ui/line_input.h"
#include "ui/pause.h"

namespace ravelton::testing {
namespace {

// The sound, pause, line entry and range check are called directly from a function handed to Run,
// while the script supplies the keys they wait for. The entry and range tests first go through
// StartUp, whose About screen takes the script's first key; the chirp and pause tests skip it and
// need only the machine. RunEntry and Field set up an entry, and the results are then checked
// through the returned text, the count of trace lines or single pixels. Run gives 0 when the
// function finishes and 3 when the script ends while an entry still waits.
constexpr char kDot = static_cast<char>(249);
// The cursor's shape in overwrite mode; insert mode uses '_'. The cast is explicit because 219
// does not fit a signed char.
constexpr char kBlock = static_cast<char>(219);
// Start-up ends on the About screen; this key passes it.
const std::string kPastAbout = "key Space\n";

// Counts whole lines that are equal, so "beep" is not found inside a longer entry. The local copy
// gives both iterators the same vector.
int Count(const Scenario& s, const std::string& line) {
    auto lines = s.Trace();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Start-up, then one entry with the given state; the script after kPastAbout types into it.
int RunEntry(Scenario& s, const LineInputState& setup, const std::string& keys, std::string* result = nullptr) {
    // The entry's state is set after StartUp and before LineInput, which takes its settings from
    // there. The result is written only once LineInput returns, so a failed start or a script
    // without Enter leaves the caller's string as it was.
    return s.Run(kPastAbout + keys, [&](Program& p) {
        if (!p.StartUp()) return;
        p.Input() = setup;
        std::string text = LineInput(p.Ui());
        if (result) *result = text;
    });
}

// The filter is a plain number so that a table can also pass one that has no meaning, such as 9.
// The prompt fills 7 cells of 8 pixels from x 16, so the typed text begins at x 72; the pixel
// tests depend on these positions.
LineInputState Field(std::int32_t filter, std::int32_t maxLen, std::string initial = "") {
    LineInputState in;
    in.inputPrompt = "Value: ";
    in.inputX = 16;
    in.inputY = 300;
    in.inputMaxLen = maxLen;
    in.inputFilter = static_cast<InputFilter>(filter);
    in.inputText = std::move(initial);
    return in;
}

TEST(Chirp, ThreeTonesOverNineTicksTracedOnce) {
    Scenario s;
    // The gate starts at -1, which the masked port value can never be, so a function that did not
    // run fails the test.
    int ticks = 0, gate = -1;
    EXPECT_EQ(s.Run("",
                    [&](Program& p) {
                        std::uint16_t before = TickWord(p.Pc());
                        Chirp(p.Pc());
                        ticks = TickWord(p.Pc()) - before;
                        // On the PC the low two bits of port 61h connect timer 2 to the speaker;
                        // both must be clear for silence.
                        gate = p.Pc().InPort(0x61) & 3;
                    }),
              0);
    EXPECT_EQ(s.Trace(), std::vector<std::string>{"chirp"});
    EXPECT_EQ(ticks, 9);  // each tone until the next tick, then two ticks of silence
    EXPECT_EQ(gate, 0);   // the speaker is off again
}

// A pause usually starts in the middle of a tick, so its first change may come at once. Waiting
// for 4 changes guarantees at least 3 full ticks.
TEST(Pause, WaitsForNPlusOneTickChangesWithIdleCalls) {
    Scenario s;
    int ticks = 0;
    bool keyCameIn = false;
    EXPECT_EQ(s.Run("key a\nwait 1\nwait 1\nwait 1\nwait 1\nwait 1\nwait 1\n",
                    [&](Program& p) {
                        std::uint16_t before = TickWord(p.Pc());
                        Pause(p.Pc(), 3);
                        ticks = TickWord(p.Pc()) - before;
                        // The "key a" line stands first in the script, so a pause that took script
                        // lines would have left this key in the queue.
                        keyCameIn = !s.Pc().Keys().Empty();
                    }),
              0);
    EXPECT_EQ(ticks, 4);
    // A pause waits for time: the script's key comes when the program next waits for input.
    EXPECT_FALSE(keyCameIn);
}

// One entry from its initial text to Enter. The cursor starts behind the initial text: Backspace
// on "abcd" takes the d, and Del after Home takes the a, which leaves "bc".
struct EntryCase {
    const char* name;
    std::int32_t filter, maxLen;
    const char* initial;
    const char* keys;
    std::string result;
    int beeps;
    int chirps;  // besides the About screen's and the entry's own
};

// A character the filter refuses costs two beeps, while a character too many or a key at its limit
// costs one. With limit 2 and "ab" typed, Home and two Rights lead to the cell after the b, and
// only the third Right beeps. Typing at the end of a full field is refused, but inserting inside
// it drops the last character: x before "abc" gives "xab".
const EntryCase kEntryCases[] = {
    {"HexFilterTakesPrefixAndLowerCase", 3, 8, "", "type $1f\nkey Enter\n", "$1f", 0, 0},
    {"DecimalFilterRejectsLetterWithTwoBeeps", 2, 8, "", "type a5\nkey Enter\n", "5", 2, 0},
    {"PrintableFilterRejectsControlCharacter", 1, 8, "", "key Ctrl+A\ntype x\nkey Enter\n", "x", 2, 0},
    {"AnyCharacterFilter", 4, 8, "", "key Ctrl+A\nkey Enter\n", "\x01", 0, 0},
    {"UnknownFilterTakesAnyCharacter", 9, 8, "", "key Ctrl+A\nkey Enter\n", "\x01", 0, 0},
    {"TypingBeyondTheLimitBeeps", 1, 3, "", "type abcd\nkey Enter\n", "abc", 1, 0},
    {"InsertAtFullFieldPushesLastOut", 1, 3, "", "type abc\nkey Home\ntype x\nkey Enter\n", "xab", 0, 0},
    {"InsertInside", 1, 5, "", "type abc\nkey Left\ntype x\nkey Enter\n", "abxc", 0, 0},
    {"OverwriteAfterIns", 1, 3, "abc", "key Home\nkey Ins\ntype xy\nkey Enter\n", "xyc", 0, 0},
    {"EscClearsWithoutEnding", 1, 8, "12", "key Esc\nkey Enter\n", "", 0, 0},
    {"EscThenTyping", 1, 8, "12", "key Esc\ntype 7\nkey Enter\n", "7", 0, 0},
    {"EnterAtOnce", 1, 8, "", "key Enter\n", "", 0, 0},
    {"BackspaceAndDelAtTheEnds", 1, 8, "ab", "key Del\nkey Home\nkey Backspace\nkey Enter\n", "ab", 2, 0},
    {"BackspaceAndDelInside", 1, 8, "abcd", "key Backspace\nkey Home\nkey Del\nkey Enter\n", "bc", 0, 0},
    {"CursorKeysBeepAtTheirLimits", 1, 8, "ab", "key Right\nkey End\nkey Down\nkey Home\nkey Left\nkey Up\nkey Enter\n", "ab", 5,
     0},
    {"RightRestsOneCellAfterTheLimit", 1, 2, "", "type ab\nkey Home\nkey Right\nkey Right\nkey Right\nkey Enter\n", "ab", 1, 0},
    {"OtherExtendedKeyChirps", 1, 8, "", "key F5\ntype 1\nkey Enter\n", "1", 0, 1},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EntryCase. Without it a failure would print the structure's raw bytes.
void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class LineInputKeys : public ::testing::TestWithParam<EntryCase> {};

TEST_P(LineInputKeys, Result) {
    const EntryCase& c = GetParam();
    Scenario s;
    // Differs from every expected text, so an entry that never returned is not mistaken for one
    // that returned an empty string.
    std::string result = "unset";
    EXPECT_EQ(RunEntry(s, Field(c.filter, c.maxLen, c.initial), c.keys, &result), 0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Count(s, "beep"), c.beeps);
    // The 2 stands for the About screen's chirp and the one the entry makes when it opens.
    EXPECT_EQ(Count(s, "chirp"), 2 + c.chirps);
}

INSTANTIATE_TEST_SUITE_P(Entry, LineInputKeys, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// True when the cell at x shows `under` with `cursor` XORed over it, yellow on black.
bool CursorCell(const Scenario& s, int x, char under, char cursor) {
    // The cell's bottom row is y 300, so its 16 rows start at 285. XOR lights a pixel where
    // exactly one of the two glyphs has ink, so where they overlap the pixel is black.
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 8; ++column) {
            bool ink = GlyphPixel(16, under, column, row) != GlyphPixel(16, cursor, column, row);
            if (s.Pixel(x + column, 285 + row) != (ink ? kYellow : kBlack)) return false;
        }
    return true;
}

// After the 7 cells of the prompt, "ab" takes cells 7 and 8, the cursor stands on the dot in cell
// 9, and cell 10 holds the last dot. The blank after it shows that the dots end at the limit of 4.
TEST(LineInputField, PromptTextPlaceHoldersAndCursor) {
    Scenario s;
    EXPECT_EQ(RunEntry(s, Field(1, 4), "type ab\n"), 3);  // stopped while the entry waits
    EXPECT_TRUE(s.TextIs(16, 300, "Value: ab", kYellow, kBlack));
    EXPECT_TRUE(CursorCell(s, 16 + 8 * 9, kDot, '_'));
    EXPECT_TRUE(s.TextIs(16 + 8 * 10, 300, std::string(1, kDot) + " ", kYellow, kBlack));

    Scenario overwrite;
    EXPECT_EQ(RunEntry(overwrite, Field(1, 4), "type ab\nkey Left\nkey Ins\n"), 3);
    // Left puts the cursor on the b, and Ins changes its shape without moving it.
    EXPECT_TRUE(CursorCell(overwrite, 16 + 8 * 8, 'b', kBlock));
}

// When the field is full the cursor rests in cell 9, just outside it. Moving Left must restore
// that cell to a blank, not to a dot.
TEST(LineInputField, CursorLeavesNoMarkPastAFullField) {
    Scenario s;
    EXPECT_EQ(RunEntry(s, Field(1, 2), "type ab\nkey Left\n"), 3);
    EXPECT_TRUE(CursorCell(s, 16 + 8 * 8, 'b', '_'));
    EXPECT_TRUE(s.TextIs(16 + 8 * 9, 300, " ", kYellow, kBlack));
}

TEST(LineInputField, EnterErasesTheField) {
    Scenario s;
    EXPECT_EQ(RunEntry(s, Field(1, 4), "type ab\nkey Enter\n"), 0);
    // The field ends at x 103 and the cursor's resting cell at 111; the area checked goes a little
    // beyond on each side. ASSERT stops at the first stray pixel instead of reporting thousands.
    for (int y = 280; y <= 302; ++y)
        for (int x = 8; x < 16 + 8 * 13; ++x) ASSERT_EQ(s.Pixel(x, y), kBlack) << x << "," << y;
}

// Both limits belong to the range. An empty message means that no alert may appear, even where the
// answer is false, as for the empty text.
struct RangeCase {
    const char* text;
    std::int32_t lo, hi;
    bool inRange;
    const char* message;  // the alert's, or "" for none
};

// Fractions are cut toward zero: -12.9 counts as -12 and so meets a lower limit of -12. Leading
// blanks are skipped and reading stops at the blank after "$ff", which gives 255.
const RangeCase kRangeCases[] = {
    {"", 0, 255, false, ""},
    {"300", 0, 255, false, "||Out of Range ..."},
    {"12.9", 0, 20, true, ""},
    {"-12.9", -12, 0, true, ""},
    {"255", 0, 255, true, ""},
    {"-1", 0, 255, false, "||Out of Range ..."},
    {"  $ff trailing", 0, 255, true, ""},
    {"abc", 0, 255, false, "||Input Error, not numeric!"},
    {"$", 0, 255, false, "||Input Error, not numeric!"},
    {"4294967296", 0, 255, false, "||Out of Range ..."},  // too big for 32 bits: not wrapped into range
    {"-2147483648", INT32_MIN, INT32_MIN, true, ""},
};

TEST(CheckRange, ValuesAndAlerts) {
    for (const RangeCase& c : kRangeCases) {
        Scenario s;
        // Starts as the opposite of the expected answer, so a check that was never reached cannot
        // pass.
        bool inRange = !c.inRange;
        EXPECT_EQ(s.Run(kPastAbout + "key Enter\n",
                        [&](Program& p) {
                            if (p.StartUp()) inRange = CheckRange(p.Ui(), c.text, c.lo, c.hi);
                        }),
                  0)
            << c.text;
        EXPECT_EQ(inRange, c.inRange) << c.text;
        std::string message = c.message;
        std::vector<std::string> expected{"mode 12h", "chirp"};
        // The beep comes before the alert, and the script's Enter answers it. Without an alert
        // that key is simply left over, and the run still ends with 0.
        if (!message.empty()) {
            expected.push_back("beep");
            expected.push_back("alert 3 1 \"Ravelton v2.7" + message + "\" \"Abort\" -> 1");
        }
        EXPECT_EQ(s.Trace(), expected) << c.text;
    }
}

}  // namespace
}  // namespace ravelton::testing
