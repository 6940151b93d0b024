// Cmd Line: the user's shell on a pseudo-terminal in the text screen, and the way back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/dos/dos_state.h"
#include "platform/pc.h"
#include "tests/fixtures/scenario.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

// The click passes the About screen of start-up; the key then opens the shell from the main loop.
constexpr const char* kOpenShell = "click 600 400\nkey c\n";

// A known shell, so that no start-up file of the user's own changes what the screen shows.
void UsePlainShell(Scenario& s) { s.config.shell = "/bin/sh"; }

std::vector<std::string> Rows(const Scenario& s) {
    std::vector<std::string> rows;
    for (int row = 0; row < 25; ++row) {
        std::string text = s.TextRow(row);
        // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
        // erased and an empty string remains.
        text.erase(text.find_last_not_of(' ') + 1);
        rows.push_back(text);
    }
    return rows;
}

// The whole row must be equal, not just contain the text. The echoed command line "echo hello"
// therefore cannot pass for the output "hello".
bool HasRow(const Scenario& s, const std::string& text) {
    auto rows = Rows(s);
    return std::find(rows.begin(), rows.end(), text) != rows.end();
}

// Works on its own copy of the trace, so the caller can still count the dropped lines in the full
// one.
std::vector<std::string> Without(std::vector<std::string> lines, const std::string& dropped) {
    std::erase(lines, dropped);
    return lines;
}

// The run ends with the shell still open, so the result is 3 and the trace stops at the switch to
// text mode, with no exec line and no return to graphics.
TEST(DosShell, TypedCommandsRunAndShowOnTheTextScreen) {
    Scenario s;
    UsePlainShell(s);
    std::string shot = s.HostDirectory() + "/shell.png";
    // The script runs out inside the shell, so the text screen is still there to look at.
    // A script's wait gives the shell that much real time: the late line shows.
    EXPECT_EQ(s.Run(std::string(kOpenShell) + "type echo hello\nkey Enter\ntype echo \"$COMSPEC\"\nkey Enter\n" +
                    "type sleep 0.5; echo later\nkey Enter\nwait 20\nshot " + shot + "\n"),
              3);
    EXPECT_FALSE(s.Pc().Video().Graphics());
    EXPECT_TRUE(HasRow(s, "EXIT to return to program!"));
    EXPECT_TRUE(HasRow(s, "hello"));
    EXPECT_TRUE(HasRow(s, "C:\\COMMAND.COM"));  // the DOS environment came along
    EXPECT_TRUE(HasRow(s, "later"));
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(s.Trace(), (std::vector<std::string>{"mode 12h", "chirp", "chirp", "mode 03h"}));
}

// The code is kept as decimal text because it serves twice: as the end of the exec line in the
// trace, and against the number DOS reports in AX.
struct LeaveCase {
    const char* name;
    const char* typed;
    const char* code;
};

class LeavingTheShell : public ::testing::TestWithParam<LeaveCase> {};

// Follows one round trip through the shell: the trace shows the mode changes around the exec line,
// the pixels show the redrawn desktop, and a DOS call afterwards gives the exit code. The script
// running out in the main loop gives the 3.
TEST_P(LeavingTheShell, ComesBackToTheMenuBarAndAnEmptyDesktop) {
    Scenario s;
    UsePlainShell(s);
    EXPECT_EQ(s.Run(std::string(kOpenShell) + "type " + GetParam().typed + "\nkey Enter\nwait 1\n"), 3);
    EXPECT_EQ(Without(s.Trace(), "chirp"),
              (std::vector<std::string>{"mode 12h", "mode 03h",
                                        std::string(R"(exec "C:\\COMMAND.COM" "/c " -> )") + GetParam().code, "mode 12h"}));
    auto trace = s.Trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "chirp"), 3);  // About, before and after
    EXPECT_TRUE(s.Pc().Video().Graphics());
    EXPECT_TRUE(s.TextIs(16, 16, "Info ", kBlack, kLightGrey));
    // Samples just below the menu bar, the middle and the screen's far edges, where leftovers of
    // the text screen or of an earlier picture would show.
    for (int y : {20, 100, 240, 479})
        for (int x : {0, 320, 639}) EXPECT_EQ(s.Pixel(x, y), kBlack) << x << "," << y;
    // The code the shell ended with is what DOS reports for the program run last.
    platform::Registers regs;
    // Function 4Dh returns the exit code in AL and the kind of ending in AH. Comparing all of AX
    // also demands a normal ending: "exit 3" must give 0003h, so AH has to be 0.
    regs.setAh(0x4D);
    s.Pc().Interrupt(0x21, regs);
    EXPECT_EQ(std::to_string(regs.ax), GetParam().code);
}

// The plain shell knows only the lower-case exit, so the first two cases need the word to be taken
// in any case and with blanks around it. The last two end through the shell's own command, and its
// code must come through.
INSTANTIATE_TEST_SUITE_P(Table, LeavingTheShell,
                         ::testing::Values(LeaveCase{"Capitals", "EXIT", "0"}, LeaveCase{"MixedCase", "  Exit ", "0"},
                                           LeaveCase{"TheShellsOwnExit", "exit", "0"}, LeaveCase{"ExitWithACode", "exit 3", "3"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The directory has a blank and small letters, so DOS knows it by a short name: the blank is
// dropped and SUBDIR gets ~1. Help then has to find the manual there, which the text on the screen
// proves.
TEST(DosShell, ADirectoryChangedInTheShellIsWhereHelpLooksAfterwards) {
    Scenario s;
    UsePlainShell(s);
    std::filesystem::create_directory(s.HostDirectory() + "/Sub Dir");
    std::ofstream(s.HostDirectory() + "/Sub Dir/ravelton.doc", std::ios::binary) << "Inside the subdirectory\r\nend\r\n";
    EXPECT_EQ(s.Run(std::string(kOpenShell) + "type cd 'Sub Dir'\nkey Enter\ntype EXIT\nkey Enter\nkey h\n"), 3);
    // Drives count from A: as 0, so index 2 is C:.
    EXPECT_EQ(s.Pc().Dos().currentDirectory[2], "SUBDIR~1");
    EXPECT_TRUE(s.TextIs(7, 57, "Inside the subdirectory", kBlack, kDarkGrey, 14));
}

TEST(DosShell, TheShellStartsInTheCurrentDosDirectory) {
    Scenario s;
    UsePlainShell(s);
    std::filesystem::create_directory(s.HostDirectory() + "/tools");
    EXPECT_EQ(s.Run(std::string(kOpenShell) + "type pwd\nkey Enter\n",
                    [](Program& program) {
                        // Changes directory as a DOS program would, through function 3Bh with
                        // DS:DX at the name, before the main loop starts. The shell opened later
                        // must then begin there.
                        platform::Registers cd;
                        cd.setAh(0x3B);
                        cd.ds = program.Pc().Image().dataSegment;
                        cd.dx = 0x0100;
                        // Seven bytes are the six characters of \TOOLS and the NUL that ends the
                        // name for DOS.
                        for (std::uint32_t i = 0; i < 7; ++i)
                            program.Pc().WriteMemory((std::uint32_t{cd.ds} << 4) + 0x100 + i,
                                                     static_cast<std::uint8_t>("\\TOOLS"[i]));
                        program.Service(0x21, cd);
                        program.Run();
                    }),
              3);
    // pwd may print the path with symbolic links resolved, so the expected path is resolved too.
    // It keeps the host's small letters although DOS was given capitals.
    EXPECT_TRUE(HasRow(s, std::filesystem::canonical(s.HostDirectory() + "/tools").string()));
}

struct ComspecCase {
    const char* name;
    const char* environment;  // the entries before PATH, each ended by a NUL
    const char* traced;
};

class Comspec : public ::testing::TestWithParam<ComspecCase> {};

TEST_P(Comspec, NamesTheInterpreterOrFailsAtOnce) {
    Scenario s;
    UsePlainShell(s);
    // The file must exist for the AnotherProgram case: its start then fails with error 11 for what
    // the file holds, not with error 2 for a missing file.
    std::ofstream(s.HostDirectory() + "/TOOL.COM") << "not for this machine";
    // Starting from a std::string makes + '\0' append a NUL; on a bare pointer it would add zero
    // to the address. The final pair ends the PATH entry and then the whole block, which DOS
    // closes with an empty string.
    std::string environment = std::string(GetParam().environment, std::char_traits<char>::length(GetParam().environment)) + '\0' +
                              "PATH=C:\\" + '\0' + '\0';
    for (char& c : environment)
        if (c == '|') c = '\0';
    EXPECT_EQ(s.Run(std::string(kOpenShell) + "type EXIT\nkey Enter\nwait 1\n",
                    [&](Program& program) {
                        platform::Pc& pc = program.Pc();
                        // The word at offset 2Ch of the PSP is the environment's segment, low byte
                        // first: bytes 34h 12h give segment 1234h, address 12340h. The block is
                        // overwritten in place before Run, so the program finds these entries when
                        // it looks for COMSPEC.
                        std::uint32_t psp = std::uint32_t{pc.Image().pspSegment} << 4;
                        std::uint32_t env = std::uint32_t(pc.ReadMemory(psp + 0x2C) | (pc.ReadMemory(psp + 0x2D) << 8)) << 4;
                        for (std::size_t i = 0; i < environment.size(); ++i)
                            pc.WriteMemory(env + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(environment[i]));
                        program.Run();
                    }),
              // A failed start is back in the main loop at once, where the typed E ends the program.
              std::string(GetParam().traced).find("error") != std::string::npos ? 0 : 3);
    auto trace = Without(s.Trace(), "chirp");
    // Stops before the indexing below if lines are missing. More than four are allowed, since
    // after a failed start the typed E ends the program and adds its exit lines.
    ASSERT_GE(trace.size(), 4u);
    EXPECT_EQ(trace[1], "mode 03h");
    EXPECT_EQ(trace[2], GetParam().traced);
    EXPECT_EQ(trace[3], "mode 12h");
}

// Error 3 is a missing directory and error 2 a missing file in a directory that exists. The last
// two cases show that the variable's name matches in any case and with blanks before the equals
// sign, its value being passed on as written, and that without one the bare command.com is
// started.
INSTANTIATE_TEST_SUITE_P(
    Table, Comspec,
    ::testing::Values(ComspecCase{"Missing", "COMSPEC=C:\\NOPE\\SHELL.COM", R"(exec "C:\\NOPE\\SHELL.COM" "/c " -> error 3)"},
                      ComspecCase{"MissingFile", "COMSPEC=C:\\SHELL.EXE", R"(exec "C:\\SHELL.EXE" "/c " -> error 2)"},
                      ComspecCase{"AnotherProgram", "COMSPEC=C:\\TOOL.COM", R"(exec "C:\\TOOL.COM" "/c " -> error 11)"},
                      ComspecCase{"NameInAnyCaseWithBlanks", "comSpec  =c:\\command.com", R"(exec "c:\\command.com" "/c " -> 0)"},
                      ComspecCase{"NoneFallsBackToCommandCom", "TEMP=C:\\", R"(exec "command.com" "/c " -> 0)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelton::testing
