// Start-up, the menu bar, dispatch and exit, run as a user would through the headless runner.
#include <gtest/gtest.h>

#include "tests/scenario.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

TEST(ShellScenario, StartsOnVgaShowsTheBarAndEndsWithQ) {
    Scenario s;
    EXPECT_EQ(s.Run("key q\n"), 0);
    EXPECT_EQ(s.Trace(), (std::vector<std::string>{"mode 12h", "mode 03h", "exit 0"}));
}

TEST(ShellScenario, MenuBarTitlesAtStart) {
    Scenario s;
    EXPECT_EQ(s.Run(""), 3);
    EXPECT_TRUE(s.TextIs(16, 16, "Info ", kBlack, kLightGrey));
    EXPECT_TRUE(s.TextIs(72, 16, "Edit ", kBlack, kLightGrey));
    EXPECT_TRUE(s.TextIs(128, 16, "Help ", kBlack, kLightGrey));
    EXPECT_EQ(s.Pixel(300, 300), kBlack);
}

}  // namespace
}  // namespace ravelton::testing
