// The memory editor as a user drives it: opening, moving, Goto, editing, Write, Convert.
#include <gtest/gtest.h>

#include "app/program.h"
#include "tests/fixtures/scenario.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

// Drives the memory editor with scripts of clicks and keys on an emulated PC, then compares the
// screen, the editor's fields, the trace and the machine's memory with the expected state. A fresh
// Scenario for each run keeps edits from leaking into the next. Scripts pass the About screen with
// a click and open the editor; Goto() and the keys under test follow. Run() gives 3 when the
// script runs out with the program still open, and 0 after it quits.
constexpr const char* kOpen = "click 600 400\nkey m\n";

int Beeps(const Scenario& s) {
    auto trace = s.Trace();
    return static_cast<int>(std::count(trace.begin(), trace.end(), "beep"));
}

// The address is read as hex without a prefix: 12345 means 12345h, while $12 moves nowhere.
std::string Goto(const std::string& address) { return "key g\ntype " + address + "\nkey Enter\n"; }

TEST(MemoryEditor, OpensAtZeroByMenuAndByKey) {
    for (const char* open : {"click 600 400\nkey m\n", "click 600 400\nkey F1\nkey Right\nkey Enter\n"}) {
        SCOPED_TRACE(open);
        Scenario s;
        EXPECT_EQ(s.Run(open), 3);
        EXPECT_TRUE(s.TextIs(72, 18, "Conventional Memory Editor", kYellow, kBlack));
        // The number is padded to seven columns, so a shorter one covers a longer one; the last
        // page, 10FE00h = 1113600, fills all seven.
        EXPECT_TRUE(s.TextIs(424, 18, "Offset: 0      ", kYellow, kBlack));
        EXPECT_TRUE(s.TextTopIs(8, 42, "00000000", kRed, kLightGrey, 12));
        // Rows are 12 pixels and 16 bytes apart, so the last of the 32 is labelled 31 * 16 = 496 =
        // 1F0h.
        EXPECT_TRUE(s.TextTopIs(8, 42 + 12 * 31, "000001F0", kRed, kLightGrey, 12));
        EXPECT_EQ(s.Prog().Editor().pageOffset, 0);
    }
}

struct Move {
    const char* name;
    std::string keys;
    std::int32_t offset;
    int beeps;
};

class Movement : public ::testing::TestWithParam<Move> {};

TEST_P(Movement, StepsClampsAndBeeps) {
    Scenario s;
    EXPECT_EQ(s.Run(kOpen + GetParam().keys), 3);
    EXPECT_EQ(s.Prog().Editor().pageOffset, GetParam().offset);
    // In the table a beep marks a move stopped at either end, and also a step whose page reaches
    // past 1 MB: FFE00h + 200h is exactly 100000h and silent, FFE10h is one row further and beeps.
    EXPECT_EQ(Beeps(s), GetParam().beeps);
}

// A page is 512 bytes and a row 16. The last page starts at 10FE00h, since 10FE00h + 200h =
// 110000h, 64 KB above 1 MB. Goto clears the low four bits (12345h gives 12340h) and clamps
// without a beep. The step buttons move 256 bytes, so from 40h the upward one stops at 0.
// PageButtons goes down twice and up once: 1024 - 512 = 512.
INSTANTIATE_TEST_SUITE_P(
    Table, Movement,
    ::testing::Values(Move{"RowUpAtZero", "key Up\n", 0, 1}, Move{"PageDown", "key PgDn\nkey PgDn\n", 1024, 0},
                      Move{"EndIsTheLastPage", "key End\n", 0x10FE00, 0},
                      Move{"PageDownAtTheEnd", "key End\nkey PgDn\n", 0x10FE00, 1},
                      Move{"HomeAfterEnd", "key End\nkey Home\n", 0, 0},
                      Move{"RowDownToTheLastPageBelow1M", Goto("FFDF0") + "key Down\n", 0xFFE00, 0},
                      Move{"RowDownPastIt", Goto("FFE00") + "key Down\n", 0xFFE10, 1},
                      Move{"PageDownIntoTheHma", Goto("FFE00") + "key PgDn\n", 0x100000, 1},
                      Move{"GotoAligns", Goto("12345"), 0x12340, 0}, Move{"GotoPastTheEndClamps", Goto("FFFFFF"), 0x10FE00, 0},
                      Move{"GotoWithoutDigitsStays", "key PgDn\n" + Goto("$12"), 512, 0},
                      Move{"StepUpButtonFrom40", Goto("40") + "click 628 100\n", 0, 1},
                      Move{"StepDownButton", "click 628 300\n", 256, 0}, Move{"RowDownButton", "click 628 398\n", 16, 0},
                      Move{"RowUpButtonWinsAt44", "key PgDn\nclick 628 44\n", 496, 0},
                      Move{"MiddleOfTheColumnDoesNothing", "key PgDn\nclick 628 221\n", 512, 0},
                      Move{"PageButtons", "click 120 440\nclick 120 440\nclick 40 440\n", 512, 0},
                      Move{"BetweenButtonsNothing", "click 82 440\n", 0, 0},
                      Move{"EnterTabAndArrowsDoNothing", "key Enter\nkey Tab\nkey Left\nkey Right\n", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryEditor, GotoShowsThePageAndItsDecimalOffset) {
    Scenario s;
    EXPECT_EQ(s.Run(kOpen + Goto("12345")), 3);
    EXPECT_TRUE(s.TextIs(424, 18, "Offset: 74560  ", kYellow, kBlack));
    EXPECT_TRUE(s.TextTopIs(8, 42, "00012340", kRed, kLightGrey, 12));
}

// Esc on a modified page asks first, and No must keep both the editor open and the edits, or the
// Write that follows would have nothing to write. Cont then stores the page and clears the flag.
TEST(MemoryEditor, EditsAreAskedAboutAndWrittenOnlyWhenConfirmed) {
    Scenario s;
    // Byte 0 of row 1 by value ($41), byte 2 of row 1 by character (Z); then Esc, No; Write, Cont.
    std::string script = std::string(kOpen) + Goto("12340") +
                         "click 84 45\ntype $41\nkey Enter\nclick 490 45\ntype Z\nkey Enter\n" + "key Esc\nkey n\nkey w\nkey c\n";
    EXPECT_EQ(s.Run(script), 3);
    platform::Memory& mem = s.Pc().Mem();
    EXPECT_EQ(mem.Read8(0x12350), 0x41);
    EXPECT_EQ(mem.Read8(0x12352), 'Z');
    EXPECT_FALSE(s.Prog().Editor().modifiedFlag);
    // The number after the arrow is the chosen button, counted from 1: No is 2 here, Cont is 1
    // below.
    EXPECT_TRUE(s.TraceHas(R"(alert 2 1 "Ravelton v2.7||DATA has been modified!|Continue anyways?" "_Yes|_No" -> 2)"));
    EXPECT_TRUE(
        s.TraceHas(R"(alert 3 1 "Ravelton v2.7||Write Memory ...Be Careful!|This can be disasterous." "_Cont|_Abort" -> 1)"));
}

TEST(MemoryEditor, DiscardingWithYesLeavesMemoryAlone) {
    Scenario s;
    EXPECT_EQ(s.Run(std::string(kOpen) + Goto("12340") + "click 84 45\ntype 65\nkey Enter\nkey PgDn\nkey y\n"), 3);
    EXPECT_EQ(s.Pc().Mem().Read8(0x12350), 0);
    // Yes drops the edit and lets the pending PgDn go on: 12340h + 200h = 12540h.
    EXPECT_EQ(s.Prog().Editor().pageOffset, 0x12540);
    EXPECT_FALSE(s.Prog().Editor().modifiedFlag);
}

// Entries on byte 1 of the page at 0 (10h, of vector 0 at F000:1000), so a refused entry that
// stored 00 or anything else shows.
TEST(MemoryEditor, ByteValuesInRangeAreStoredAndTheRestRefused) {
    const std::string outOfRange = R"(alert 3 1 "Ravelton v2.7||Out of Range ..." "Abort" -> 1)";
    const std::string notNumeric = R"(alert 3 1 "Ravelton v2.7||Input Error, not numeric!" "Abort" -> 1)";
    // Outside 0..255, so no stored byte can equal it.
    constexpr int kKept = -1;
    // Without $ an entry is decimal and may carry an exponent: 1E2 is 100, but 1E lacks the
    // exponent's digits and FF is no decimal number. An empty entry is dropped without an alert.
    struct Entry {
        const char* typed;
        std::string alert;  // empty: no alert
        int stored;         // the byte afterwards, or kKept
    } entries[] = {
        {"300", outOfRange, kKept}, {"256", outOfRange, kKept},
        {"255", "", 0xFF},          {"0", "", 0x00},
        {"FF", notNumeric, kKept},  {"", "", kKept},
        {"1E2", "", 100},           {"65", "", 65},
        {"$41", "", 0x41},          {"4A", notNumeric, kKept},
        {"1F", notNumeric, kKept},  {"1E", notNumeric, kKept},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(std::string("typed \"") + e.typed + "\"");
        Scenario s;
        std::string typed = *e.typed ? std::string("type ") + e.typed + "\n" : "";
        std::string answer = e.alert.empty() ? "" : "key Enter\n";
        EXPECT_EQ(s.Run(std::string(kOpen) + "click 108 35\n" + typed + "key Enter\n" + answer), 3);
        // The accepted values all differ from 10h, so an entry that was wrongly not stored shows
        // as well.
        EXPECT_EQ(s.Prog().Editor().page[1], e.stored == kKept ? 0x10 : e.stored);
        EXPECT_EQ(s.Prog().Editor().modifiedFlag, e.stored != kKept);
        if (!e.alert.empty()) {
            EXPECT_TRUE(s.TraceHas(e.alert));
        }
        EXPECT_EQ(Beeps(s), e.alert.empty() ? 0 : 1);
    }
}

TEST(MemoryEditor, WriteWithoutChangesSaysSo) {
    Scenario s;
    EXPECT_EQ(s.Run(std::string(kOpen) + "key w\nkey Enter\n"), 3);
    EXPECT_TRUE(s.TraceHas(R"(alert 3 1 "Ravelton v2.7||No modification made!" "_Abort" -> 1)"));
}

TEST(MemoryEditor, ConvertShowsBothDirections) {
    // A leading $ selects hex to decimal. Decimal input is read up to the first other character,
    // so 12AB converts 12. The character in brackets is left out for 256, which does not fit a
    // byte; 124 is the bar that separates alert lines, so it appears escaped.
    struct Case {
        const char* typed;
        std::string alert;
    } cases[] = {
        {"$1f", "alert 1 1 \"Ravelton v2.7||Hex to DECimal||$1F = 31 (\\x1F) \" \"OK!\" -> 1"},
        {"31", "alert 1 1 \"Ravelton v2.7||DECimal to HEX||31 = $1F (\\x1F) \" \"OK!\" -> 1"},
        {"256", "alert 1 1 \"Ravelton v2.7||DECimal to HEX||256 = $100 \" \"OK!\" -> 1"},
        {"12AB", "alert 1 1 \"Ravelton v2.7||DECimal to HEX||12 = $C (\\x0C) \" \"OK!\" -> 1"},
        {"124", "alert 1 1 \"Ravelton v2.7||DECimal to HEX||124 = $7C (\\\\|) \" \"OK!\" -> 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Scenario s;
        EXPECT_EQ(s.Run(std::string(kOpen) + "key c\ntype " + c.typed + "\nkey Enter\nkey Enter\n"), 3);
        EXPECT_TRUE(s.TraceHas(c.alert)) << s.Trace().back();
    }
}

TEST(MemoryEditor, WritingMemoryChangesTheMachine) {
    Scenario s;
    // The shift flags at 0040:0017: set Right Shift through the editor, and the BIOS reports it.
    std::uint8_t flags = 0;
    // 0040:0017 is linear 417h, byte 7 of the row at 410h, which x 248 hits. $21 sets bit 0, Right
    // Shift, and bit 5, Num Lock.
    std::string script = std::string(kOpen) + Goto("410") + "click 248 35\ntype $21\nkey Enter\nkey w\nkey c\n";
    EXPECT_EQ(s.Run(script + "key Esc\nkey q\n"), 0);
    platform::Registers r;
    // INT 16h with AH=02h returns the shift flags in AL, so the check goes through the BIOS and
    // not through the editor's own page.
    r.setAh(0x02);
    s.Pc().Interrupt(0x16, r);
    flags = r.al();
    EXPECT_EQ(flags & 0x01, 0x01);
}

TEST(MemoryEditor, HighMemoryWrapsWithoutExtendedMemory) {
    for (std::uint32_t xms : {0u, 15360u}) {
        SCOPED_TRACE("xms " + std::to_string(xms));
        Scenario s;
        s.config.xmsKilobytes = xms;
        EXPECT_EQ(s.Run(std::string(kOpen) + Goto("100000")), 3);
        // Without extended memory the page is the interrupt table again (vector 0 is F000:1000).
        std::uint8_t second = s.Prog().Editor().page[1];
        // Byte 1 tells the two cases apart; byte 0 could not, because the vector's first byte is
        // 00h too.
        EXPECT_EQ(second, xms == 0 ? 0x10 : 0) << xms;
    }
}

TEST(MemoryEditor, WindowFrameAndButtonsAreWhereTheyBelong) {
    Scenario s;
    EXPECT_EQ(s.Run(kOpen), 3);
    // The dump panel's raised edge, the PgUp button's label centred, the info-area groove.
    EXPECT_EQ(s.Pixel(0, 22), kWhite);
    EXPECT_EQ(s.Pixel(616, 420), kDarkGrey);
    EXPECT_EQ(s.Pixel(617, 400), kDarkGrey);
    EXPECT_EQ(s.Pixel(300, 421), kDarkGrey);
    EXPECT_TRUE(s.TextIs(26, 449, "PgUp", kBlack, kLightGrey));
    EXPECT_EQ(s.Pixel(484, 424), kWhite);
    EXPECT_EQ(s.Pixel(500, 425), kDarkGrey);
    // The close box's star, and a hex pair of the first row in black on light grey.
    EXPECT_TRUE(s.TextIs(6, 18, "*", kBlack, kLightGrey));
    EXPECT_TRUE(s.TextTopIs(80, 42, "00", kBlack, kLightGrey, 12));
}

}  // namespace
}  // namespace ravelton::testing
