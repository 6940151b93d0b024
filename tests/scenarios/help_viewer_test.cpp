// The help viewer over a help file made by the test, and the window it is shown in.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/scenario.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

// Scripted keys and mouse events open the help viewer on a text file written beforehand, and the
// tests then read back screen pixels and the recorded trace. WriteHelp must put ravelton.doc into
// the scenario's host directory before Run, because the script itself opens the help. Run gives 3
// when the script ends with the program still waiting, which leaves the viewer on screen to be
// examined, and 0 once the program has quit. Scrolling and closing are tables of scripts appended
// to the opening one; the other tests fix the limits on line length and line count and the
// handling of an empty or absent file.
constexpr const char* kOpenHelp = "click 600 400\nkey h\n";
// The first text row of the work area: x 3 + 4, bottom row 41 + 16; rows 14 apart.
constexpr int kTextX = 7, kFirstRowY = 57, kRowStep = 14;

// Binary mode keeps the CR LF pairs exactly as given here. An empty vector makes a file of zero
// bytes, and an existing file is replaced. The stream is closed on return, so the text is complete
// before the program reads it.
void WriteHelp(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
}

// Numbering starts at 1, so the number seen on a row is the line's place in the file. The letters
// after it make lines of 59 to 61 characters, which gives sideways scrolling something to move.
std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines;
    for (int k = 1; k <= count; ++k)
        lines.push_back("Line " + std::to_string(k) + " abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
    return lines;
}

bool RowShows(const Scenario& s, int row, const std::string& text) {
    return s.TextIs(kTextX, kFirstRowY + row * kRowStep, text, kBlack, kDarkGrey, 14);
}

// A row with nothing drawn on it: dark grey across the text's width.
bool RowEmpty(const Scenario& s, int row) { return RowShows(s, row, std::string(40, ' ')); }

// One scroll action and its outcome. The first row tells both directions at once: the number gives
// the vertical position, and a lost first letter, as in "ine 1 abc", means the text has moved one
// column to the left.
struct ScrollCase {
    const char* name;
    const char* script;
    const char* firstRow;  // what the first row then begins with
};

class HelpScrolling : public ::testing::TestWithParam<ScrollCase> {};

// A hundred lines are more than three screens of 29 rows, so paging, dragging and End each have
// room to move and limits to stop at.
TEST_P(HelpScrolling, MovesTheTextAsAsked) {
    Scenario s;
    WriteHelp(s.HostDirectory() + "/ravelton.doc", NumberedLines(100));
    EXPECT_EQ(s.Run(std::string(kOpenHelp) + GetParam().script), 3);
    EXPECT_TRUE(RowShows(s, 0, GetParam().firstRow)) << GetParam().firstRow;
}

// 100 lines in 29 rows: the vertical slider is 280/1000 of its 386-pixel track (108 pixels from
// y 57), so a drag of 139 pixels puts it half way: position 500, line 51 on top.
INSTANTIATE_TEST_SUITE_P(
    Table, HelpScrolling,
    ::testing::Values(ScrollCase{"AtOpen", "", "Line 1 abc"}, ScrollCase{"PageDown", "key PgDn\n", "Line 30 abc"},
                      ScrollCase{"PagesDownStopAtTheLastLine", "key PgDn\nkey PgDn\nkey PgDn\nkey PgDn\n", "Line 100 abc"},
                      ScrollCase{"PageUpFromTheEnd", "key End\nkey PgUp\n", "Line 71 abc"},
                      ScrollCase{"PageUpStopsAtTheTop", "key PgDn\nkey PgUp\nkey PgUp\n", "Line 1 abc"},
                      ScrollCase{"Home", "key End\nkey Home\n", "Line 1 abc"},
                      ScrollCase{"LinesDownAndUp", "key Down\nkey Down\nkey Up\n", "Line 2 abc"},
                      ScrollCase{"UpAtTheTop", "key Up\n", "Line 1 abc"},
                      ScrollCase{"LeftAtColumnOneShowsTheSame", "key Left\n", "Line 1 abc"},
                      ScrollCase{"RightAfterThatStillTheSame", "key Left\nkey Right\n", "Line 1 abc"},
                      ScrollCase{"SecondRightMovesOneColumn", "key Left\nkey Right\nkey Right\n", "ine 1 abc"},
                      ScrollCase{"DownArrow", "click 628 450\n", "Line 2 abc"},
                      ScrollCase{"UpArrow", "click 628 450\nclick 628 450\nclick 628 48\n", "Line 2 abc"},
                      ScrollCase{"BelowTheSlider", "click 628 300\n", "Line 30 abc"},
                      ScrollCase{"AboveTheSlider", "click 628 300\nclick 628 60\n", "Line 1 abc"},
                      ScrollCase{"RightArrow", "click 612 468\n", "ine 1 abc"},
                      ScrollCase{"LeftArrow", "click 612 468\nclick 612 468\nclick 10 468\n", "ine 1 abc"},
                      ScrollCase{"RightOfTheSliderPagesSideways", "click 600 468\n", "fghijklm"},
                      ScrollCase{"VerticalSliderDragged", "press 628 100\nmove 628 170\nmove 628 239\nrelease\n", "Line 51 abc"},
                      ScrollCase{"HorizontalSliderDragChangesNothing", "press 300 468\nmove 305 468\nrelease\n", "Line 1 abc"}),
    [](const auto& info) { return std::string(info.param.name); });

// With five lines in the file, rows 0 to 3 are filled and row 4 stays blank although "five" would
// fit there.
TEST(HelpViewer, OpensTheWindowWithTitleAndTheTextWithoutItsLastLine) {
    Scenario s;
    WriteHelp(s.HostDirectory() + "/ravelton.doc", {"one", "two", "three", "four", "five"});
    EXPECT_EQ(s.Run(kOpenHelp), 3);
    EXPECT_TRUE(s.TextIs(236, 38, "Ravelton v2.7 for DOS", kWhite, kBlue, 16, true));
    for (int row = 0; row < 4; ++row) EXPECT_TRUE(RowShows(s, row, std::vector<std::string>{"one", "two", "three", "four"}[row]));
    // The table's last line shows only as the top line.
    EXPECT_TRUE(RowEmpty(s, 4));
    // The whole trace is compared, so a stray beep or alert fails the test too. The second chirp
    // comes with the viewer's opening; the run without a help file has only the first.
    EXPECT_EQ(s.Trace(), (std::vector<std::string>{"mode 12h", "chirp", "chirp"}));
}

TEST(HelpViewer, EndShowsTheLastLineAloneWithEmptyRowsBelow) {
    Scenario s;
    WriteHelp(s.HostDirectory() + "/ravelton.doc", NumberedLines(100));
    EXPECT_EQ(s.Run(std::string(kOpenHelp) + "key End\n"), 3);
    EXPECT_TRUE(RowShows(s, 0, "Line 100 abc"));
    for (int row = 1; row < 29; ++row) EXPECT_TRUE(RowEmpty(s, row)) << row;
}

struct CloseCase {
    const char* name;
    const char* script;
};

class HelpClosing : public ::testing::TestWithParam<CloseCase> {};

// Two runs are needed: the first stops with the program alive so that the screen can be examined,
// the second proves that q reaches the main loop and ends the program.
TEST_P(HelpClosing, GivesBackAnEmptyDesktopAndTheMainLoop) {
    Scenario s;
    WriteHelp(s.HostDirectory() + "/ravelton.doc", NumberedLines(10));
    EXPECT_EQ(s.Run(std::string(kOpenHelp) + GetParam().script + "wait 1\n"), 3);
    EXPECT_TRUE(s.TextIs(16, 16, "Info ", kBlack, kLightGrey));
    // Twelve sample points across the area the window covered; a leftover of its title, text or
    // scroll bars at one of them shows as a colour other than black.
    for (int y : {30, 57, 240, 470})
        for (int x : {2, 300, 630}) EXPECT_EQ(s.Pixel(x, y), kBlack) << x << "," << y;
    // The main loop has the keys again.
    EXPECT_EQ(s.Run(std::string(kOpenHelp) + GetParam().script + "key q\n"), 0);
}

// The case name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, HelpClosing,
                         ::testing::Values(CloseCase{"Esc", "key Esc\n"}, CloseCase{"AltF4", "key Alt+F4\n"},
                                           CloseCase{"CloseBox", "click 627 30\n"},
                                           CloseCase{"RightButtonAnywhere", "click 300 300 right\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// No help file is written here. Enter answers the alert, and q must then quit, which shows that
// the failed opening returned to the main loop.
TEST(HelpViewer, MissingFileBeepsAndTellsWhereItMustBe) {
    Scenario s;
    EXPECT_EQ(s.Run(std::string(kOpenHelp) + "key Enter\nkey q\n"), 0);
    EXPECT_EQ(s.Trace(),
              (std::vector<std::string>{"mode 12h", "chirp", "beep",
                                        R"(alert 3 1 "Ravelton v2.7||RAVELTON.DOC must be|in the same directory!" "_Abort" -> 1)",
                                        "mode 03h", "exit 0"}));
}

TEST(HelpViewer, ALongFileIsCutAfterItsLine401) {
    Scenario s;
    WriteHelp(s.HostDirectory() + "/ravelton.doc", NumberedLines(500));
    EXPECT_EQ(s.Run(std::string(kOpenHelp) + "key End\n"), 3);
    EXPECT_TRUE(RowShows(s, 0, "Line 401 abc"));
    EXPECT_TRUE(RowEmpty(s, 1));
}

// The 300 characters split into entries of 255 and 45, so four lines in the file become five
// entries, the last of which stays hidden.
TEST(HelpViewer, LinesLongerThan255CharactersGoOnInTheNextEntry) {
    Scenario s;
    // 300 characters, then exactly 255, then a short line, then the last (hidden) one.
    WriteHelp(s.HostDirectory() + "/ravelton.doc", {std::string(300, 'x'), std::string(255, 'y'), "after", "end"});
    EXPECT_EQ(s.Run(kOpenHelp), 3);
    EXPECT_TRUE(RowShows(s, 0, std::string(76, 'x')));
    // The spaces after the 45 characters show that the second entry ends there and the next line
    // does not run on behind it.
    EXPECT_TRUE(RowShows(s, 1, std::string(45, 'x') + "   "));
    EXPECT_TRUE(RowShows(s, 2, std::string(76, 'y')));
    // "after" on row 3 shows that a line of exactly 255 characters takes one entry, with no empty
    // one following it.
    EXPECT_TRUE(RowShows(s, 3, "after"));
}

// With no lines there is no last line for End to go to and no range for a dragged slider to cover,
// so these actions must leave the view blank.
TEST(HelpViewer, AnEmptyFileScrollsNowhereAndClosesNormally) {
    Scenario s;
    WriteHelp(s.HostDirectory() + "/ravelton.doc", {});
    EXPECT_EQ(s.Run(std::string(kOpenHelp) + "key End\nkey Down\nkey PgDn\npress 628 100\nmove 628 300\nrelease\n"
                                             "key Right\nwait 1\n"),
              3);
    for (int row = 0; row < 29; ++row) EXPECT_TRUE(RowEmpty(s, row)) << row;
    // Closing is tried after End and a drag, so that a position spoiled by either would show up as
    // a viewer that does not close or a program that does not quit.
    EXPECT_EQ(s.Run(std::string(kOpenHelp) + "key End\npress 628 100\nmove 628 300\nrelease\nkey Esc\nkey q\n"), 0);
}

}  // namespace
}  // namespace ravelton::testing
