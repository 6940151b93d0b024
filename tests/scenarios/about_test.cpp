// The About screen at start-up and from the Help menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/scenario.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

void ExpectCard(Scenario& s, const std::string& emsLine) {
    // The raised grey card.
    EXPECT_EQ(s.Pixel(160, 80), kWhite);
    EXPECT_EQ(s.Pixel(481, 261), kBlack);
    EXPECT_EQ(s.Pixel(480, 261), kDarkGrey);
    EXPECT_EQ(s.Pixel(320, 240), kLightGrey);

    // "Ravelton v2.7  for DOS" in bold from x 232; the mark covers the 7's last columns and the
    // blank after it.
    EXPECT_TRUE(s.TextIs(232, 110, "Ravelton v2.", kYellow, kLightGrey, 16, true));
    EXPECT_TRUE(s.TextIs(344, 110, " for DOS", kYellow, kLightGrey, 16, true));
    const char* kMark[] = {".######.", "##....##", "#.####.#", "#.##...#", "#.##...#", "#.####.#", "##....##", ".######."};
    for (int y = 95; y <= 102; ++y)
        for (int x = 334; x <= 341; ++x) {
            bool set = kMark[y - 95][x - 334] == '#';
            if (set || x >= 336) {
                EXPECT_EQ(s.Pixel(x, y), set ? kYellow : kLightGrey) << x << "," << y;
            }
        }

    EXPECT_TRUE(s.TextIs(224, 126, "[a multi-purpose editor]", kBlack, kLightGrey, 14));
    EXPECT_TRUE(s.TextIs(272, 150, "by Halvering", kBlue, kLightGrey, 14));
    EXPECT_TRUE(s.TextIs(284, 166, "Jul.08/95", kGreen, kLightGrey, 14));
    const std::string buffer = "[buffer: 466384 bytes]";  // DOS's largest free block at start-up: 29149 paragraphs
    EXPECT_TRUE(s.TextIs(320 - 4 * static_cast<int>(buffer.size()), 198, buffer, kRed, kLightGrey, 14)) << buffer;
    EXPECT_TRUE(s.TextIs(320 - 4 * static_cast<int>(emsLine.size()), 218, emsLine, kRed, kLightGrey, 14)) << emsLine;
}

TEST(AboutScenario, CardAtStartUpWithoutExpandedMemory) {
    Scenario s;
    s.config.emsKilobytes = 0;
    EXPECT_EQ(s.Run(""), 3);  // still waiting on the card
    ExpectCard(s, "[EMS buffer: 0 bytes]");
    EXPECT_EQ(s.Trace(), (std::vector<std::string>{"mode 12h", "chirp"}));
}

TEST(AboutScenario, ExpandedMemoryFigure) {
    Scenario s;
    s.config.emsKilobytes = 4096;
    EXPECT_EQ(s.Run(""), 3);
    EXPECT_TRUE(s.TextIs(212, 218, "[EMS buffer: 4194304 bytes]", kRed, kLightGrey, 14));
}

TEST(AboutScenario, ButtonHeldAtTheStartEndsTheWaitAtOnce) {
    Scenario s;
    // The press is the run's first input, taken by the wait's first key poll; the ticks after
    // it are only the time each poll lets pass.
    EXPECT_EQ(s.Run("press 600 400\nwait 1\nwait 1\n"), 3);
    EXPECT_EQ(s.Pixel(320, 240), kBlack);  // the card is gone
    EXPECT_EQ(s.Pixel(160, 80), kBlack);
    EXPECT_TRUE(s.TextIs(16, 16, "Info ", kBlack, kLightGrey));
}

TEST(AboutScenario, TheKeyThatEndsItIsConsumed) {
    Scenario s;
    EXPECT_EQ(s.Run("key q\n"), 3);  // q would have ended the program from the main loop
    EXPECT_EQ(s.Pixel(320, 240), kBlack);
    EXPECT_EQ(s.Trace(), (std::vector<std::string>{"mode 12h", "chirp"}));
}

TEST(AboutScenario, FromTheHelpMenu) {
    Scenario s;
    s.config.emsKilobytes = 0;
    EXPECT_EQ(s.Run("key Space\nkey F1\nkey Left\nkey a\n"), 3);
    ExpectCard(s, "[EMS buffer: 0 bytes]");
    EXPECT_EQ(s.Trace(), (std::vector<std::string>{"mode 12h", "chirp", "chirp"}));
}

}  // namespace
}  // namespace ravelton::testing
