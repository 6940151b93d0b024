// Info, System: the whole machine report at its positions, its wait with the running clock.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "platform/screen/screen_layer.h"
#include "tests/fixtures/glyph_pixels.h"
#include "tests/fixtures/scenario.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

using Rows = std::vector<std::pair<int, std::string>>;  // y and the value at x = 176 (or 504)

// A shadowed label: white text XORed at (x, y) over its dark grey copy 4 pixels right and down.
// Rows are 16 pixels apart, so only the rows no neighbouring label's shadow reaches are looked at.
bool LabelIs(Scenario& s, int x, int y, const std::string& text) {
    for (int py = y - 11; py <= y; ++py)
        for (int px = x; px < x + 8 * static_cast<int>(text.size()) + 4; ++px) {
            auto lit = [&](int cx, int cy) {
                int i = (cx - x) / 8;
                return cx >= x && i < static_cast<int>(text.size()) &&
                       GlyphPixel(16, text[static_cast<std::size_t>(i)], (cx - x) % 8, cy - (y - 15));
            };
            int expected = (lit(px, py) ? kWhite : 0) ^ (lit(px - 4, py - 4) ? kDarkGrey : 0);
            if (s.Pixel(px, py) != expected) return false;
        }
    return true;
}

void ExpectRows(Scenario& s, int x, const Rows& rows) {
    for (const auto& [y, text] : rows) EXPECT_TRUE(s.TextIs(x, y, text, kYellow, kBlack)) << "y " << y << ": " << text;
}

constexpr const char* kOpenOnDefault = "click 600 400\nkey Alt+y\nwait 2\n";

TEST(SystemInfoScenario, TheDefaultMachine) {
    Scenario s;
    ASSERT_EQ(s.Run(kOpenOnDefault), 3);  // still waiting
    EXPECT_TRUE(LabelIs(s, 8, 64, "DOS Version:"));
    EXPECT_FALSE(LabelIs(s, 8, 64, "DOS Versiom:"));
    EXPECT_TRUE(LabelIs(s, 8, 224, "       - free:"));
    EXPECT_TRUE(LabelIs(s, 32, 304, "Resident DOS Files"));
    EXPECT_TRUE(LabelIs(s, 328, 384, "Append:"));
    EXPECT_TRUE(LabelIs(s, 8, 460, "\x11Press any key or button\x10"));

    ExpectRows(s, 176,
               {
                   {64, "6.22 (running from RAM in conventional memory)"},
                   {80, "not used"},
                   {96, "available"},
                   {112, "AC"},
                   {128, "C"},
                   {144, "1"},
                   {160, "C:\\"},
                   {176, "EGA/VGA"},
                   {192,
                    "serial\x1A"
                    "2    parallel\x1A"
                    "1    game\x1AYes"},
                   {208, "640K"},
                   {224, "455K [466384 bytes]"},  // DOS's largest free block: 29149 paragraphs
                   {240, "v4.0  [4096K  (unused: 4096K)]"},
                   {256, "v3.00 [15360K  (unused: 15360K)]"},
                   {272, "PS/2 [v8.26], IRQ:PS/2 system w/2 buttons"},
                   {320, "OK to install"},
                   {336, "OK to install"},
                   {352, "OK to install"},
                   {368, "OK to install"},
                   {384, "OK to install"},
                   {400, "OK to install"},
               });
    ExpectRows(s, 504,
               {
                   {320, "OK to install"},
                   {336, "not installed"},
                   {352, "not installed"},
                   {368, "not installed"},
                   {384, "not installed"},
               });
    EXPECT_EQ(s.Prog().Values().mouseButtons, 2);
    EXPECT_TRUE(s.TextIs(460, 32, "07/08/1995", kRed, kBlack));
    EXPECT_TRUE(s.TraceHas("chirp"));
}

TEST(SystemInfoScenario, ABareMachine) {
    Scenario s;
    s.config.mouseButtons = 0;
    s.config.emsKilobytes = 0;
    s.config.xmsKilobytes = 0;
    s.config.coprocessor = platform::Coprocessor::None;
    s.config.dosMajor = 3;
    s.config.dosMinor = 30;
    s.config.serialPorts = 0;
    s.config.gamePort = false;
    s.config.Drive('A') = {};
    s.config.printers[0] = {};
    // Past the mouse alert and the About screen with keys.
    ASSERT_EQ(s.Run("key Enter\nkey Space\nkey Alt+y\nwait 2\n"), 3);
    ExpectRows(s, 176,
               {
                   {64, "3.30"},
                   {80, "n/a"},
                   {96, "n/a"},
                   {112, "C"},
                   {128, "n/a"},
                   {144, "0"},
                   {192,
                    "serial\x1A"
                    "0    parallel\x1A"
                    "0    game\x1ANo"},
                   {240, "n/a"},
                   {256, "n/a"},
                   {272, "n/a"},
               });
    EXPECT_TRUE(LabelIs(s, 8, 272, "Mouse Type:"));
}

TEST(SystemInfoScenario, ResidentExtensionsAndAnOddSetUp) {
    Scenario s;
    using State = platform::ResidentConfig::State;
    for (auto& r : s.config.residents) r.state = State::Installed;
    s.config.Tsr(platform::Resident::Keyb).version = 0x0616;
    s.config.Tsr(platform::Resident::DoubleSpace).version = 102;
    s.config.Tsr(platform::Resident::Assign).state = State::NotOkToInstall;
    s.config.xmsInUseKilobytes = s.config.xmsKilobytes;
    s.config.mouseType = platform::MouseType::Serial;
    s.config.dosHigh = true;
    ASSERT_EQ(s.Run(kOpenOnDefault), 3);
    ExpectRows(s, 176,
               {
                   {64, "6.22 (running from RAM in HMA)"},
                   {80, "v102"},
                   {256, "All extended memory allocated"},
                   {272, "serial [v8.26], IRQ:4 w/2 buttons"},
                   {320, "installed"},
                   {336, "not OK to install"},
                   {400, "installed"},
               });
    ExpectRows(s, 504, {{320, "installed"}, {336, "installed"}, {352, "v6.22"}, {368, "installed"}, {384, "installed"}});
}

// The clock starts at 10:20:30. The chirps of the About screen and of this one take nine ticks
// each, the script's wait its ticks, and the run ends a second after the script's last line:
// the clock shows 10:20:30 + 1 s + (18 + N) / 18.2 s.
TEST(SystemInfoScenario, TheClockRunsWhileItWaits) {
    struct Case {
        int ticks;
        const char* shown;
    } cases[] = {{10, "10:20:32"}, {60, "10:20:35"}};  // 2.5 s and 5.3 s
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        Scenario s;
        ASSERT_EQ(s.Run("click 600 400\nkey Alt+y\nwait " + std::to_string(c.ticks) + "\n"), 3);
        EXPECT_TRUE(s.TextIs(560, 32, c.shown, kRed, kBlack));
    }
}

TEST(SystemInfoScenario, AKeyEndsItAndIsConsumed) {
    Scenario s;
    // q would end the program from the main loop: taken by the screen, the program goes on.
    EXPECT_EQ(s.Run("click 600 400\nkey Alt+y\nwait 2\nkey q\nwait 2\n"), 3);
    EXPECT_EQ(s.Pixel(200, 64), kBlack);  // the desktop is clear again
    EXPECT_EQ(s.Pixel(180, 260), kBlack);
    EXPECT_TRUE(s.TextIs(16, 16, "Info ", kBlack, kLightGrey));
}

TEST(SystemInfoScenario, FromTheMenu) {
    Scenario s;
    // Info is the first menu; System its first entry.
    EXPECT_EQ(s.Run("click 600 400\nclick 24 10\nclick 40 30\nwait 2\n"), 3);
    EXPECT_TRUE(s.TextIs(176, 96, "available", kYellow, kBlack));
}

// The screen resets the mouse driver, which hides the pointer: whichever way it is left, the
// pointer is back in the main loop and in the editors, where bytes are picked by a click.
TEST(SystemInfoScenario, ThePointerIsShownAgainAfterIt) {
    const char* leaves[] = {"key a\n", "click 300 300\n", "click 300 300 right\n"};
    for (const char* leave : leaves) {
        SCOPED_TRACE(leave);
        Scenario s;
        ASSERT_EQ(s.Run(std::string(kOpenOnDefault) + leave + "wait 2\n"), 3);
        EXPECT_TRUE(s.Pc().MouseDevice().PointerVisible()) << "main loop";
        Scenario e;
        ASSERT_EQ(e.Run(std::string(kOpenOnDefault) + leave + "wait 2\nkey m\nwait 2\n"), 3);
        EXPECT_TRUE(e.Pc().MouseDevice().PointerVisible()) << "memory editor";
    }
}

}  // namespace
}  // namespace ravelton::testing
