// Start-up, the menu bar, dispatch and exit, run as a user would through the headless runner.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/program.h"
#include "platform/dos/dos_state.h"
#include "platform/screen/screen_layer.h"
#include "tests/scenario.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

// The About screen waits for a key or button at start-up; a click on the empty desktop passes it
// and is ignored by the main loop.
constexpr const char* kPastAbout = "click 600 400\n";

std::vector<std::string> Without(std::vector<std::string> lines, const std::string& dropped) {
    std::erase(lines, dropped);
    return lines;
}

TEST(ShellScenario, MenuBarTitlesAtStart) {
    Scenario s;
    EXPECT_EQ(s.Run(kPastAbout), 3);
    EXPECT_TRUE(s.TextIs(16, 16, "Info ", kBlack, kLightGrey));
    EXPECT_TRUE(s.TextIs(72, 16, "Edit ", kBlack, kLightGrey));
    EXPECT_TRUE(s.TextIs(128, 16, "Help ", kBlack, kLightGrey));
    EXPECT_EQ(s.Pixel(300, 300), kBlack);
}

struct ExitCase {
    const char* name;
    const char* keys;
};

class ExitKeys : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitKeys, EndTheProgramAtOnceRestoringTextMode) {
    Scenario s;
    EXPECT_EQ(s.Run(std::string(kPastAbout) + GetParam().keys), 0);
    EXPECT_EQ(Without(s.Trace(), "chirp"), (std::vector<std::string>{"mode 12h", "mode 03h", "exit 0"}));
    EXPECT_FALSE(s.Pc().Video().Graphics());
}

INSTANTIATE_TEST_SUITE_P(Table, ExitKeys,
                         ::testing::Values(ExitCase{"q", "key q\n"}, ExitCase{"ShiftQ", "key Shift+q\n"},
                                           ExitCase{"E", "key e\n"}, ExitCase{"AltX", "key Alt+x\n"},
                                           ExitCase{"AltF4", "key Alt+F4\n"},
                                           ExitCase{"MenuByKeys", "key F1\nkey Down\nkey Down\nkey Down\nkey Enter\n"},
                                           ExitCase{"MenuHotLetter", "key F1\nkey x\n"},
                                           ExitCase{"MenuByMouse", "click 20 10\nclick 40 85\n"},
                                           ExitCase{"MenuByDrag", "press 20 10\nmove 40 85\nrelease\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShellScenario, KeysOutsideTheTablesBeep) {
    Scenario s;
    // S (the Sector item's letter), Enter, Esc, an arrow and a digit; the menu opened and closed
    // with Esc beeps nothing.
    EXPECT_EQ(s.Run(std::string(kPastAbout) + "key s\nkey Enter\nkey Esc\nkey Up\nkey 5\nkey F1\nkey Esc\nkey q\n"), 0);
    auto trace = Without(s.Trace(), "chirp");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "beep"), 5);
}

TEST(ShellScenario, MenuOpensByKeyAndMovesBetweenTitles) {
    Scenario s;
    EXPECT_EQ(s.Run(std::string(kPastAbout) + "key F1\nkey Left\n"), 3);
    // Left from Info wraps to Help: its first item lit.
    EXPECT_TRUE(s.TextIs(128, 16, "Help ", kWhite, kBlue));
    EXPECT_TRUE(s.TextIs(152, 38, ">elp", kWhite, kBlue));
    EXPECT_TRUE(s.TextIs(160, 54, "md Line", kBlack, kLightGrey));
}

TEST(ShellScenario, EgaIsRefusedInTextMode) {
    Scenario s;
    s.config.video = platform::VideoAdapter::Ega;
    EXPECT_EQ(s.Run("key Enter\n"), 0);
    EXPECT_EQ(s.Trace(), (std::vector<std::string>{"beep", R"(alert 3 1 "Ravelton v2.7 require VGA!!!" "_Abort" -> 1)",
                                                   "mode 03h", "exit 0"}));
}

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
    ASSERT_GE(trace.size(), 1u);
    EXPECT_EQ(trace[0], std::string(R"(alert 2 1 "Ravelton v2.7 requires a MOUSE|for many of its operations!|Continue anyways?" "_Cont|_Abort" -> )") +
                            std::to_string(c.answer));
    EXPECT_EQ(trace.size() > 1 && trace[1] == "mode 12h", c.continues);
    EXPECT_EQ(trace.back(), "exit 0");
}

INSTANTIATE_TEST_SUITE_P(Table, NoMouse,
                         ::testing::Values(MouseAnswer{"Cont", "Enter", 1, true}, MouseAnswer{"Esc", "Esc", 0, true},
                                           MouseAnswer{"Abort", "a", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShellScenario, DrivesWithGapsAndTheStartDirectory) {
    Scenario s;
    std::string f = s.HostDirectory() + "/f";
    std::filesystem::create_directory(f);
    s.config.Drive('F') = {platform::DriveConfig::Kind::HostDirectory, f, false};
    ProgramValues values;
    ChooserState chooser;
    EXPECT_EQ(s.Run(kPastAbout, [&](Program& p) {
        p.StartUp();
        values = p.Values();
        chooser = p.Chooser();
    }), 0);
    EXPECT_EQ(values.availableDrives, "ACF");
    EXPECT_EQ(chooser.currentPath, "C:\\");
    EXPECT_EQ(values.startDrive, 'C');
    EXPECT_EQ(s.Pc().Dos().defaultDrive, 2);  // the start drive selected again after the scan
}

TEST(ShellScenario, CurrentPathOfASubdirectoryEndsInOneBackslash) {
    Scenario s;
    ChooserState chooser;
    s.Run(kPastAbout, [&](Program& p) {
        p.Pc().Interrupt(0x21, *[] { static platform::Registers r; r.setAh(0x19); return &r; }());
        static_cast<platform::Machine&>(p.Pc()).Dos().currentDirectory[2] = "TOOLS";
        p.StartUp();
        chooser = p.Chooser();
    });
    EXPECT_EQ(chooser.currentPath, "C:\\TOOLS\\");
}

TEST(ShellScenario, MemoryFiguresOfStartUp) {
    for (std::uint32_t ems : {4096u, 0u}) {
        Scenario s;
        s.config.emsKilobytes = ems;
        ProgramValues values;
        s.Run(kPastAbout, [&](Program& p) {
            p.StartUp();
            values = p.Values();
        });
        EXPECT_EQ(values.emsBytes, ems * 1024.0);
        EXPECT_GT(values.bufferBytes, 400.0 * 1024);
        EXPECT_EQ(static_cast<long>(values.bufferBytes) % 16, 0);
    }
}

TEST(ShellScenario, ExitSelectsTheStartDriveAgain) {
    Scenario s;
    std::string f = s.HostDirectory() + "/f";
    std::filesystem::create_directory(f);
    s.config.Drive('F') = {platform::DriveConfig::Kind::HostDirectory, f, false};
    EXPECT_EQ(s.Run(std::string(kPastAbout) + "key q\n", [](Program& p) {
        ASSERT_TRUE(p.StartUp());
        platform::Registers select;
        select.setAh(0x0E);
        select.setDl(5);  // a command left F: selected
        p.Service(0x21, select);
        p.MainLoop();
        p.Exit();
        p.EndProgram();
    }), 0);
    EXPECT_EQ(s.Pc().Dos().defaultDrive, 2);
}

TEST(ShellScenario, DispatchClearsTheFlagsAndBeepsAtUnknownCodes) {
    Scenario s;
    bool exitAfterUnknown = true, modifiedAfterUnknown = true;
    s.Run("wait 1\n", [&](Program& p) {
        for (std::int32_t code : {0, 4, 6, 17, 18, 0x1F00, 0x10000, 0x11000}) {
            p.Values().exitRequested = true;
            p.Editor().modifiedFlag = true;
            p.Values().commandCode = code;
            p.DispatchCommand();
            exitAfterUnknown = exitAfterUnknown && p.Values().exitRequested;
            modifiedAfterUnknown = modifiedAfterUnknown && p.Editor().modifiedFlag;
        }
    });
    EXPECT_FALSE(exitAfterUnknown);
    EXPECT_FALSE(modifiedAfterUnknown);
    EXPECT_EQ(Without(s.Trace(), "chirp").size(), 8u);  // one beep each
}

}  // namespace
}  // namespace ravelton::testing
