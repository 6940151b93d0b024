// Start-up, the menu bar, dispatch and exit, run as a user would through the headless runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/program.h"
#include "platform/dos/dos_state.h"
#include "platform/screen/screen_layer.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

// The About screen waits for a key or button at start-up; a click on the empty desktop passes it
// and is ignored by the main loop.
constexpr const char* kPastAbout = "click 600 400\n";

// Takes the lines by value, so the caller's trace is untouched, and drops those equal to the given
// text. The tests use it to leave out chirps, which would otherwise break exact comparisons.
std::vector<std::string> Without(std::vector<std::string> lines, const std::string& dropped) {
    std::erase(lines, dropped);
    return lines;
}

TEST(ShellScenario, MenuBarTitlesAtStart) {
    Scenario s;
    EXPECT_EQ(s.Run(kPastAbout), 3);
    // The titles start 56 pixels apart, seven characters of 8 pixels. Black on light grey is the
    // unlit state; an open title is white on blue.
    EXPECT_TRUE(s.TextIs(16, 16, "Info ", kBlack, kLightGrey));
    EXPECT_TRUE(s.TextIs(72, 16, "Edit ", kBlack, kLightGrey));
    EXPECT_TRUE(s.TextIs(128, 16, "Help ", kBlack, kLightGrey));
    // A point in the middle of the desktop, black once the About screen has gone.
    EXPECT_EQ(s.Pixel(300, 300), kBlack);
}

// One way of leaving the program; the keys follow the click that passes the About screen.
struct ExitCase {
    const char* name;
    const char* keys;
};

class ExitKeys : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitKeys, EndTheProgramAtOnceRestoringTextMode) {
    Scenario s;
    EXPECT_EQ(s.Run(std::string(kPastAbout) + GetParam().keys), 0);
    // The trace is compared whole, so an alert, a beep or a second mode change on the way out
    // fails as well.
    EXPECT_EQ(Without(s.Trace(), "chirp"), (std::vector<std::string>{"mode 12h", "mode 03h", "exit 0"}));
    // Checks the state of the video adapter itself, apart from the mode lines in the trace.
    EXPECT_FALSE(s.Pc().Video().Graphics());
}

// Three Downs go from System to Exit, since the separator isn't a stop. By mouse, three rows of 16
// from y 23 and 8 for the separator put Exit at y 79 to 94, so a click at 85 hits it. The drag
// picks the item on release.
INSTANTIATE_TEST_SUITE_P(Table, ExitKeys,
                         ::testing::Values(ExitCase{"q", "key q\n"}, ExitCase{"ShiftQ", "key Shift+q\n"},
                                           ExitCase{"E", "key e\n"}, ExitCase{"AltX", "key Alt+x\n"},
                                           ExitCase{"AltF4", "key Alt+F4\n"},
                                           ExitCase{"MenuByKeys", "key F1\nkey Down\nkey Down\nkey Down\nkey Enter\n"},
                                           ExitCase{"MenuHotLetter", "key F1\nkey x\n"},
                                           ExitCase{"MenuByMouse", "click 20 10\nclick 40 85\n"},
                                           ExitCase{"MenuByDrag", "press 20 10\nmove 40 85\nrelease\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every item of the menu bar, picked through the menu, runs its own command: each row names what
// only that command shows. The titles are clicked at x 24, 80 and 136; the items' rows are 16
// pixels from y 23, with 8 for a separator.
struct MenuItem {
    const char* name;
    int titleX, itemY;
    const char* keys;  // the same item from F1 with the arrows and Enter
    const char* then;  // what the user does in the command before the script ends
    // Looks for something that no other item would show, so a menu row wired to the wrong command
    // fails.
    std::function<bool(Scenario&)> shows;
    int exitCode;
};

// GoogleTest finds this by the argument's type and uses it to print the parameter; without it a
// failing case would be shown as raw bytes.
void PrintTo(const MenuItem& item, std::ostream* out) { *out << item.name; }

class MenuItems : public ::testing::TestWithParam<MenuItem> {
protected:
    // A floppy in A: for the drive commands and a help file for Help.
    void SetUp() override {
        // Removable, so the Drive and Sector rows have to answer the question about inserting a
        // disk with key c.
        s.config.Drive('A') = ImageDrive(dir.MakeFloppy("a.img"), 0, false, true);
        s.config.shell = "/bin/sh";
        // Opened in binary so that the CR LF line ends are written as they stand.
        std::ofstream(s.HostDirectory() + "/ravelton.doc", std::ios::binary) << "help\r\nend\r\n";
    }
    ImageDirectory dir;
    Scenario s;
};

TEST_P(MenuItems, RunTheirOwnCommand) {
    const MenuItem& item = GetParam();
    // Builds the mouse route: a click on the title at y 10 opens the menu, and the second click
    // lands 16 pixels further right, on the item's row.
    const std::string byMouse = "click " + std::to_string(item.titleX) + " 10\nclick " + std::to_string(item.titleX + 16) + " " +
                                std::to_string(item.itemY) + "\n";
    // Both routes run on the same scenario with the same follow-up keys, and have to give the same
    // exit code and screen.
    for (const std::string& pick : {byMouse, std::string(item.keys)}) {
        SCOPED_TRACE(pick);
        EXPECT_EQ(s.Run(kPastAbout + pick + item.then), item.exitCode);
        EXPECT_TRUE(item.shows(s));
    }
}

// The key routes use the wrap-around: Up from the first item reaches the last, which is Exit under
// Info and About under Help, and Left from Info reaches Help. About's row at y 70 allows for two
// items and a separator: 23 + 32 + 8 = 63 is its top.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuItems,
    ::testing::Values(
        MenuItem{"System", 24, 30, "key F1\nkey Enter\n", "wait 2\n",
                 [](Scenario& s) { return s.TextIs(176, 64, "6.22 (running from RAM in conventional memory)", kYellow, kBlack); },
                 3},
        MenuItem{"Program", 24, 46, "key F1\nkey Down\nkey Enter\n", "",
                 [](Scenario& s) { return s.TextIs(105 - 4 * 12, 30, "Program Info", kRed, kBlack); }, 3},
        MenuItem{"Drive", 24, 62, "key F1\nkey Down\nkey Down\nkey Enter\n", "type a\nkey c\n",
                 [](Scenario& s) {  // the first rows of the floppy's information
                     // Bytes per sector and total sectors of the image, which is how the row shows
                     // that drive A was really read.
                     return s.TextIs(224, 64, "512", kYellow, kBlack) && s.TextIs(224, 80, "2880", kYellow, kBlack);
                 },
                 3},
        MenuItem{"Exit", 24, 85, "key F1\nkey Up\nkey Enter\n", "", [](Scenario& s) { return s.Trace().back() == "exit 0"; }, 0},
        MenuItem{"Memory", 80, 30, "key F1\nkey Right\nkey Enter\n", "",
                 [](Scenario& s) { return s.TextIs(72, 18, "Conventional Memory Editor", kYellow, kBlack); }, 3},
        MenuItem{"File", 80, 46, "key F1\nkey Right\nkey Down\nkey Enter\n", "",
                 [](Scenario& s) { return s.TextIs(105 - 4 * 11, 30, "Edit a File", kRed, kBlack); }, 3},
        MenuItem{"Sector", 80, 62, "key F1\nkey Right\nkey Down\nkey Down\nkey Enter\n", "type a\nkey c\n",
                 [](Scenario& s) { return s.TextIs(176 - 4 * 13, 18, "Sector Editor", kYellow, kBlack); }, 3},
        MenuItem{"Help", 136, 30, "key F1\nkey Left\nkey Enter\n", "",
                 [](Scenario& s) { return s.TextIs(236, 38, "Ravelton v2.7 for DOS", kWhite, kBlue, 16, true); }, 3},
        MenuItem{"CmdLine", 136, 46, "key F1\nkey Left\nkey Down\nkey Enter\n", "type EXIT\nkey Enter\nwait 1\n",
                 [](Scenario& s) { return s.TraceHas(R"(exec "C:\\COMMAND.COM" "/c " -> 0)"); }, 3},
        MenuItem{"About", 136, 70, "key F1\nkey Left\nkey Up\nkey Enter\n", "",
                 [](Scenario& s) { return s.TextIs(224, 126, "[a multi-purpose editor]", kBlack, kLightGrey, 14); }, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShellScenario, KeysOutsideTheTablesBeep) {
    Scenario s;
    // S (the Sector item's letter), Enter, Esc, an arrow and a digit; the menu opened and closed
    // with Esc beeps nothing.
    EXPECT_EQ(s.Run(std::string(kPastAbout) + "key s\nkey Enter\nkey Esc\nkey Up\nkey 5\nkey F1\nkey Esc\nkey q\n"), 0);
    auto trace = Without(s.Trace(), "chirp");
    // One beep for each of the five keys s, Enter, Esc, Up and 5. F1 and the Esc that closes the
    // menu add none, nor does q.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "beep"), 5);
}

TEST(ShellScenario, MenuOpensByKeyAndMovesBetweenTitles) {
    Scenario s;
    EXPECT_EQ(s.Run(std::string(kPastAbout) + "key F1\nkey Left\n"), 3);
    // Left from Info wraps to Help: its first item lit.
    EXPECT_TRUE(s.TextIs(128, 16, "Help ", kWhite, kBlue));
    // The rows are 16 pixels apart: the one at y 38 is lit, white on blue, and the next at y 54 is
    // not.
    EXPECT_TRUE(s.TextIs(152, 38, ">elp", kWhite, kBlue));
    EXPECT_TRUE(s.TextIs(160, 54, "md Line", kBlack, kLightGrey));
}

TEST(ShellScenario, EgaIsRefusedInTextMode) {
    Scenario s;
    // The refusal comes before any graphics mode is set, so the expected trace has no "mode 12h",
    // but text mode is still set on the way out.
    s.config.video = platform::VideoAdapter::Ega;
    EXPECT_EQ(s.Run("key Enter\n"), 0);
    EXPECT_EQ(s.Trace(), (std::vector<std::string>{"beep", R"(alert 3 1 "Ravelton v2.7 require VGA!!!" "_Abort" -> 1)",
                                                   "mode 03h", "exit 0"}));
}

// One answer to the alert: the key pressed, the number the trace gives for it (the button counted
// from 1, or 0 for Esc), and whether the program goes on.
struct MouseAnswer {
    const char* name;
    const char* key;
    int answer;
    bool continues;
};

class NoMouse : public ::testing::TestWithParam<MouseAnswer> {};

TEST_P(NoMouse, AlertOffersToContinue) {
    Scenario s;
    s.config.mouseButtons = 0;
    const MouseAnswer& c = GetParam();
    // Without a mouse the About screen is passed with a key.
    EXPECT_EQ(s.Run(std::string("key ") + c.key + "\nkey Space\nkey q\n"), 0);
    auto trace = Without(Without(s.Trace(), "chirp"), "beep");
    // An ASSERT, because the next check reads the first line of the trace.
    ASSERT_GE(trace.size(), 1u);
    EXPECT_EQ(
        trace[0],
        std::string(
            R"(alert 2 1 "Ravelton v2.7 requires a MOUSE|for many of its operations!|Continue anyways?" "_Cont|_Abort" -> )") +
            std::to_string(c.answer));
    // The switch to graphics comes right after the alert if the program goes on; after Abort it
    // must not be there.
    EXPECT_EQ(trace.size() > 1 && trace[1] == "mode 12h", c.continues);
    EXPECT_EQ(trace.back(), "exit 0");
}

// Esc is reported as 0 but goes on just as Cont does; Abort is what ends the program.
INSTANTIATE_TEST_SUITE_P(Table, NoMouse,
                         ::testing::Values(MouseAnswer{"Cont", "Enter", 1, true}, MouseAnswer{"Esc", "Esc", 0, true},
                                           MouseAnswer{"Abort", "a", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShellScenario, DrivesWithGapsAndTheStartDirectory) {
    Scenario s;
    std::string f = s.HostDirectory() + "/f";
    std::filesystem::create_directory(f);
    // Makes F a drive backed by a host directory and leaves B, D and E out, so the scan has to go
    // past missing letters and not stop at the first.
    s.config.Drive('F') = {platform::DriveConfig::Kind::HostDirectory, f, false};
    ProgramValues values;
    ChooserState chooser;
    EXPECT_EQ(s.Run(kPastAbout,
                    [&](Program& p) {
                        // StartUp is called alone, without the main loop, and its results are
                        // copied out for the checks after the run.
                        p.StartUp();
                        values = p.Values();
                        chooser = p.Chooser();
                    }),
              0);
    EXPECT_EQ(values.availableDrives, "ACF");
    EXPECT_EQ(chooser.currentPath, "C:\\");
    EXPECT_EQ(values.startDrive, 'C');
    EXPECT_EQ(s.Pc().Dos().defaultDrive, 2);  // the start drive selected again after the scan
}

TEST(ShellScenario, CurrentPathOfASubdirectoryEndsInOneBackslash) {
    Scenario s;
    ChooserState chooser;
    s.Run(kPastAbout, [&](Program& p) {
        // INT 21h with AH = 19h asks DOS for the current drive. The registers are static because
        // the lambda returns their address, which is used after it has ended.
        p.Pc().Interrupt(
            0x21, *[] {
                static platform::Registers r;
                r.setAh(0x19);
                return &r;
            }());
        // Index 2 is drive C, counted from 0. Set before StartUp, which builds the path from it;
        // the name has no drive or backslash, and the expected path has both added.
        static_cast<platform::Machine&>(p.Pc()).Dos().currentDirectory[2] = "TOOLS";
        p.StartUp();
        chooser = p.Chooser();
    });
    EXPECT_EQ(chooser.currentPath, "C:\\TOOLS\\");
}

TEST(ShellScenario, MemoryFiguresOfStartUp) {
    // With expanded memory and without: 4096 KB must come out as 4194304 bytes, and 0 as 0.
    for (std::uint32_t ems : {4096u, 0u}) {
        SCOPED_TRACE(ems);
        Scenario s;
        s.config.emsKilobytes = ems;
        ProgramValues values;
        s.Run(kPastAbout, [&](Program& p) {
            p.StartUp();
            values = p.Values();
        });
        EXPECT_EQ(values.emsBytes, ems * 1024.0);
        // 29149 paragraphs of 16 bytes are 466384 bytes, the same in both passes, since expanded
        // memory is no part of the DOS block.
        EXPECT_EQ(values.bufferBytes, 29149 * 16.0);  // DOS's largest free block, in paragraphs
    }
}

TEST(ShellScenario, ExitSelectsTheStartDriveAgain) {
    Scenario s;
    std::string f = s.HostDirectory() + "/f";
    std::filesystem::create_directory(f);
    s.config.Drive('F') = {platform::DriveConfig::Kind::HostDirectory, f, false};
    EXPECT_EQ(s.Run(std::string(kPastAbout) + "key q\n",
                    [](Program& p) {
                        // The body given to Run takes the place of the normal program, so it goes
                        // through the steps itself: StartUp, MainLoop, Exit, EndProgram. StartUp
                        // has to come first, as it records the start drive that is selected again
                        // at the end.
                        ASSERT_TRUE(p.StartUp());
                        platform::Registers select;
                        // INT 21h with AH = 0Eh selects the drive in DL, counted from 0, so 5 is
                        // F. The 2 expected after the run is C.
                        select.setAh(0x0E);
                        select.setDl(5);  // a command left F: selected
                        p.Service(0x21, select);
                        p.MainLoop();
                        p.Exit();
                        p.EndProgram();
                    }),
              0);
    EXPECT_EQ(s.Pc().Dos().defaultDrive, 2);
}

TEST(ShellScenario, DispatchClearsTheFlagsAndBeepsAtUnknownCodes) {
    Scenario s;
    s.Run("wait 1\n", [&](Program& p) {
        int beeps = 0;
        // Codes that belong to no command. The last two don't fit in 16 bits: cut to that size
        // they would become 0 and 1000h.
        for (std::int32_t code : {0, 4, 6, 17, 18, 0x1F00, 0x10000, 0x11000}) {
            SCOPED_TRACE(code);
            // Both flags are set again before each code, so the checks below show that this very
            // dispatch cleared them, though the code was unknown.
            p.Values().exitRequested = true;
            p.Editor().modifiedFlag = true;
            p.Values().commandCode = code;
            p.DispatchCommand();
            EXPECT_FALSE(p.Values().exitRequested);
            EXPECT_FALSE(p.Editor().modifiedFlag);
            // The trace grows through the one run, so the expected list gets one beep longer with
            // each code, up to eight, and holds nothing else.
            EXPECT_EQ(Without(s.Trace(), "chirp"), std::vector<std::string>(static_cast<std::size_t>(++beeps), "beep"));
        }
    });
}

}  // namespace
}  // namespace ravelton::testing
