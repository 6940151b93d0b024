// A file named on the command line: the launcher names it to the machine, DOS hands it to the
// program as its command tail, and the program opens it in the file editor after the About card.
#include <gtest/gtest.h>

#include <fstream>

#include "app/program.h"
#include "tests/fixtures/scenario.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

TEST(StartFile, OpensInTheFileEditorAfterTheAboutCardAndEscReturnsToTheMainScreen) {
    Scenario s;
    std::ofstream(s.HostDirectory() + "/data.bin", std::ios::binary) << std::string(1000, 'x');
    std::ofstream(s.HostDirectory() + "/aaa.txt") << "first in the list\n";
    s.config.startFile = "DATA.BIN";
    EXPECT_EQ(s.Run("click 600 400\n"), 3);
    EXPECT_TRUE(s.TextIs(132, 18, "File Editor", kYellow, kBlack));
    EXPECT_TRUE(s.TextIs(484 - 4 * 21, 18, "data.bin (1000 bytes)", kYellow, kBlack));
    EXPECT_EQ(s.Prog().Chooser().chosenName, "data.bin");

    // Esc leaves it as it leaves any file editor; the main screen takes keys again.
    EXPECT_EQ(s.Run("click 600 400\nkey Esc\nkey q\n"), 0);
    EXPECT_FALSE(s.TextIs(132, 18, "File Editor", kYellow, kBlack));

    // Started without one, the program waits on the main screen as ever.
    Scenario plain;
    std::ofstream(plain.HostDirectory() + "/data.bin", std::ios::binary) << std::string(1000, 'x');
    EXPECT_EQ(plain.Run("click 600 400\n"), 3);
    EXPECT_FALSE(plain.TextIs(132, 18, "File Editor", kYellow, kBlack));
}

}  // namespace
}  // namespace ravelton::testing
