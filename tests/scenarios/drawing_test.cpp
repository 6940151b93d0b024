// The drawing toolkit's pixels, each procedure run on its own on a cleared mode-12h screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "platform/screen/screen_layer.h"
#include "tests/fixtures/glyph_pixels.h"
#include "tests/fixtures/scenario.h"
#include "ui/bios_ticks.h"
#include "ui/colours.h"
#include "ui/drawing.h"

namespace ravelton::testing {
namespace {

// Runs the toolkit's drawing procedures one at a time and compares what they leave on the 640 by
// 480 screen, pixel by pixel or by text cell. Draw sets the video mode inside a scenario run and
// then calls the test's lambda; the checks afterwards read the finished screen back from the same
// Scenario. Script lines feed the procedures that wait for time, a key or the mouse. A run gives 0
// when the lambda returned and 3 when the script ran out while it was still waiting.
struct Point {
    int x, y, colour;
};

// Runs the drawing on a fresh graphics screen; the script only matters to procedures that wait.
int Draw(Scenario& s, const std::function<void(Program&)>& draw, const std::string& script = "") {
    return s.Run(script, [&](Program& p) {
        p.SetVideoMode(0x12);
        draw(p);
    });
}

// n script lines of one tick each: every idle wait takes one.
std::string Waits(int n) {
    std::string script;
    for (int i = 0; i < n; ++i) script += "wait 1\n";
    return script;
}

void ExpectPoints(const Scenario& s, const std::vector<Point>& points) {
    for (const Point& p : points) EXPECT_EQ(s.Pixel(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
}

// Each edge is two pixels thick. The light one covers x and y 100 to 101, inside the rectangle;
// the dark one covers x 200 to 201 and y 150 to 151, so the panel paints one pixel beyond the
// corner it is given. A caller that erases a panel has to allow for that extra pixel.
TEST(Drawing, PanelLightEdgeInsideDarkEdgeBeyond) {
    Scenario s;
    Draw(s, [](Program& p) { DrawPanel(p.Screen(), 100, 100, 200, 150, kLightGrey); });
    ExpectPoints(s, {
                        {150, 125, kLightGrey}, {102, 102, kLightGrey}, {199, 149, kLightGrey},  // the face
                        {150, 100, kWhite},     {150, 101, kWhite},     {100, 125, kWhite},     {101, 125, kWhite},
                        {100, 100, kWhite},     {101, 101, kWhite},     {150, 150, kDarkGrey},  {150, 151, kDarkGrey},
                        {200, 125, kDarkGrey},  {201, 125, kDarkGrey},  {200, 100, kDarkGrey},  {201, 100, kDarkGrey},
                        {100, 150, kDarkGrey},  {100, 151, kDarkGrey},                       // drawn last
                        {200, 151, kDarkGrey},  {201, 150, kDarkGrey},  {201, 151, kBlack},  // the outer corner stays open
                        {99, 125, kBlack},      {150, 99, kBlack},      {202, 125, kBlack},     {150, 152, kBlack},
                        {99, 151, kBlack},      {202, 99, kBlack},
                    });
}

// Each side is a white line with a dark grey one just right of it or below it. The corner pixels
// fix the drawing order: at 51,50 the top side paints white and the left side, coming last, turns
// it dark grey; at 100,51 the top's dark line gives way to the right side's white.
TEST(Drawing, EtchedFrameIsAGrooveDrawnTopRightBottomLeft) {
    Scenario s;
    Draw(s, [](Program& p) { DrawEtchedFrame(p.Screen(), 50, 50, 100, 80); });
    ExpectPoints(s, {
                        {75, 50, kWhite},
                        {75, 51, kDarkGrey},  // top
                        {100, 65, kWhite},
                        {101, 65, kDarkGrey},  // right
                        {75, 80, kWhite},
                        {75, 81, kDarkGrey},  // bottom
                        {50, 65, kWhite},
                        {51, 65, kDarkGrey},  // left
                        // where the sides cross, the later one wins
                        {50, 50, kWhite},
                        {51, 50, kDarkGrey},
                        {100, 51, kWhite},
                        {101, 50, kDarkGrey},
                        {100, 80, kWhite},
                        {101, 80, kDarkGrey},
                        {101, 81, kBlack},
                        {50, 81, kDarkGrey},
                        {51, 80, kDarkGrey},
                        {75, 65, kBlack},
                        {49, 65, kBlack},
                        {102, 65, kBlack},
                        {75, 49, kBlack},
                        {75, 82, kBlack},
                    });
}

TEST(Drawing, CircledMarkPattern) {
    const char* kRows[] = {".######.", "##....##", "#.####.#", "#.##...#", "#.##...#", "#.####.#", "##....##", ".######."};
    Scenario s;
    Draw(s, [](Program& p) {
        // The grey box under the mark shows that unset pattern pixels are left alone: they must
        // stay light grey, not turn into the black background colour.
        p.Screen().SetColours(kLightGrey, kBlack);
        p.Screen().FillBox(10, 30, 30, 50);
        p.Screen().SetColours(kYellow, kBlack);
        DrawCircledMark(p.Screen(), 15, 45);
    });
    for (int y = 37; y <= 46; ++y)
        for (int x = 14; x <= 23; ++x) {
            // The position 15,45 is the bottom left pixel of the 8 by 8 mark, so it covers y 38 to
            // 45. The loops add a margin of one pixel, and testing inside first keeps kRows from
            // being indexed with -1 at y = 37.
            bool inside = x >= 15 && x <= 22 && y >= 38 && y <= 45;
            bool set = inside && kRows[y - 38][x - 15] == '#';
            EXPECT_EQ(s.Pixel(x, y), set ? kYellow : kLightGrey) << "at " << x << "," << y;
        }
}

TEST(Drawing, CentredTextAndShadowLabel) {
    Scenario s;
    Draw(s, [](Program& p) {
        p.Screen().SetColours(kGreen, kBlack);
        // Four characters of 8 pixels are 32 wide, so the text starts at 320 - 16 = 304. The y
        // given to text is the bottom row of its 16-pixel cell, which is why row 190 lies where
        // the empty string at y = 200 would have drawn.
        DrawCentredText(p.Screen(), "abcd", 320, 100);
        DrawCentredText(p.Screen(), "", 320, 200);
        DrawShadowLabel(p.Screen(), 100, 300, "Ab");
    });
    EXPECT_TRUE(s.TextIs(304, 100, "abcd", kGreen, kBlack));
    for (int x = 300; x < 340; ++x) EXPECT_EQ(s.Pixel(x, 190), kBlack);

    // White text XOR the dark grey shadow 4 pixels right and down: light grey where they meet.
    int overlaps = 0;
    for (int y = 280; y <= 306; ++y)
        for (int x = 96; x <= 124; ++x) {
            // The letters change at x = 108 for the text and at 112 for its shadow, because the
            // shadow's cells start 4 pixels further right. Vertically the cells start at 285 and
            // 289.
            bool text = GlyphPixel(16, "Ab"[x < 108 ? 0 : 1], (x - 100) % 8, y - 285) && x >= 100 && x < 116;
            bool shadow = GlyphPixel(16, "Ab"[x < 112 ? 0 : 1], (x - 104) % 8, y - 289) && x >= 104 && x < 120;
            int expected = (text ? kWhite : 0) ^ (shadow ? kDarkGrey : 0);
            overlaps += expected == kLightGrey;
            EXPECT_EQ(s.Pixel(x, y), expected) << "at " << x << "," << y;
        }
    // If no text pixel met a shadow pixel, the loop above could not tell XOR from plain
    // overwriting.
    EXPECT_GT(overlaps, 0);
}

TEST(Drawing, ButtonLabelCentredWithFirstLetterUnderlined) {
    Scenario s;
    platform::GraphMode modeAfter{};
    Draw(s, [&](Program& p) {
        DrawButton(p.Ui(), "&Goto", 11, 201, 90, 224, false, kLightGrey);
        modeAfter = p.Screen().Mode();
    });
    EXPECT_EQ(s.Pixel(11, 201), kWhite);
    EXPECT_EQ(s.Pixel(90, 225), kDarkGrey);
    EXPECT_EQ(s.Pixel(91, 224), kDarkGrey);
    // x = 101 / 2 - 4 * 4, y = 425 / 2 + 8: the "&" is gone and the G sits at 34.
    EXPECT_TRUE(s.TextIs(42, 220, "oto", kBlack, kLightGrey));
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 8; ++column) {
            // The underline is an underscore in the same cell as the letter, and the ink of both
            // must survive. Drawn in Replace mode, the second character would wipe out the first.
            bool ink = GlyphPixel(16, 'G', column, row) || GlyphPixel(16, '_', column, row);
            EXPECT_EQ(s.Pixel(34 + column, 205 + row), ink ? kBlack : kLightGrey) << column << "," << row;
        }
    // Drawing the label must not leave another mode behind, or whatever is drawn next would be
    // combined with the screen instead of replacing it.
    EXPECT_EQ(modeAfter, platform::GraphMode::Replace);
}

TEST(Drawing, ButtonOfMissingDriveIsGreyed) {
    struct Case {
        const char* label;
        bool driveCheck;
        int foreground;
    };
    // The drive list is "AC": B is greyed when the drive check is on, but stays black when it is
    // off, since the label is then no drive letter to look up.
    const Case kCases[] = {{"B", true, kDarkGrey}, {"C", true, kBlack}, {"B", false, kBlack}};
    for (const Case& c : kCases) {
        Scenario s;
        Draw(s, [&](Program& p) {
            p.Values().availableDrives = "AC";
            DrawButton(p.Ui(), c.label, 100, 100, 122, 122, c.driveCheck, kLightGrey);
        });
        EXPECT_TRUE(s.TextIs(107, 119, c.label, c.foreground, kLightGrey)) << c.label << " " << c.driveCheck;
    }
}

TEST(Drawing, FlashButtonInvertsWhileTheButtonIsDown) {
    auto box = [](Program& p) {
        p.Screen().SetColours(kBlue, kBlack);
        p.Screen().FillBox(50, 50, 100, 80);
    };
    Scenario held;
    // The script ends while the button is still down: the box is caught inverted.
    auto flash = [&](Program& p) {
        box(p);
        // Polls until the scripted press has taken effect; otherwise FlashButton could start with
        // the button up.
        while (p.Screen().MouseButtons() == 0) {}
        FlashButton(p.Pc(), 50, 50, 100, 80);
    };
    EXPECT_EQ(Draw(held, flash, "press 300 300\n"), 3);
    // The first two points are opposite corners of the box and the other two lie one pixel outside
    // it, so the inversion has to cover exactly the inclusive rectangle.
    ExpectPoints(held, {{50, 50, kBlue ^ kWhite}, {100, 80, kBlue ^ kWhite}, {49, 50, kBlack}, {101, 80, kBlack}});

    Scenario up;
    int ticks = 0;
    EXPECT_EQ(Draw(
                  up,
                  [&](Program& p) {
                      box(p);
                      std::uint16_t before = TickWord(p.Pc());
                      FlashButton(p.Pc(), 50, 50, 100, 80);
                      // Waits(10) holds more ticks than the pause uses. Were the script to run out
                      // first, Draw would return 3 and this line would not be reached.
                      ticks = TickWord(p.Pc()) - before;
                  },
                  Waits(10)),
              0);
    ExpectPoints(up, {{50, 50, kBlue}, {100, 80, kBlue}, {75, 65, kBlue}});
    EXPECT_EQ(ticks, 4);  // the pause of 3: four tick changes
}

TEST(Drawing, FlashButtonEndsWhenTheButtonComesUpWithAKeyWaiting) {
    // A key typed while the button is held stays in the buffer; the release must still be seen.
    Scenario s;
    std::string script = "press 300 300\nkey a\nwait 1\nrelease\n" + Waits(10);
    EXPECT_EQ(Draw(
                  s,
                  [](Program& p) {
                      while (p.Screen().MouseButtons() == 0) {}
                      FlashButton(p.Pc(), 50, 50, 100, 80);
                  },
                  script),
              0);
    // The key is still there because FlashButton watches the button and takes nothing from the
    // buffer. The box was black before, and inverting it twice gives black again.
    EXPECT_FALSE(s.Pc().Keys().Empty());
    EXPECT_EQ(s.Pixel(75, 65), kBlack);
}

TEST(Drawing, WaitKeyOrButtonWithClockRunsTheClockUntilAKey) {
    Scenario s;
    // The clock is drawn once after the chirp, and again after 40 ticks (2.2 s) have passed.
    EXPECT_EQ(Draw(
                  s, [](Program& p) { WaitKeyOrButtonWithClock(p.Pc()); }, "wait 40\nkey a\n"),
              0);
    // 40 ticks at about 18.2 a second are 2.2 seconds, enough to move the displayed time from :30
    // to :32.
    EXPECT_TRUE(s.TextIs(460, 32, "07/08/1995", kRed, kBlack));
    EXPECT_TRUE(s.TextIs(560, 32, "10:20:32", kRed, kBlack));  // started at 10:20:30
    EXPECT_TRUE(s.Pc().Keys().Empty());                        // the key is consumed
    const std::string label = "\x11Press any key or button\x10";
    for (int column = 0; column < 4; ++column)  // the label's first columns, clear of its shadow
        for (int row = 0; row < 16; ++row)
            EXPECT_EQ(s.Pixel(8 + column, 445 + row), GlyphPixel(16, label[0], column, row) ? kWhite : kBlack);
    // One chirp in the trace although the clock is drawn more than once: the sound belongs to the
    // start of the wait, not to its loop.
    EXPECT_EQ(s.Trace(), (std::vector<std::string>{"mode 12h", "chirp"}));
}

TEST(Drawing, WaitKeyOrButtonWithClockEndsOnAButton) {
    Scenario s;
    EXPECT_EQ(Draw(
                  s, [](Program& p) { WaitKeyOrButtonWithClock(p.Pc()); }, "click 10 300\n"),
              0);
}

}  // namespace
}  // namespace ravelton::testing
