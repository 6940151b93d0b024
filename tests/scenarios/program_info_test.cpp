// Info, Program: the chooser in info mode and the panel of the picked file or directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/program.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

// Picks one entry through the chooser and reads the panel that describes it. Each test first
// prepares drive C, as host files or as a floppy image, and only then runs the script, since the
// panel shows what the chooser finds there. ValueIs() and ExpectAttributes() read the final
// screen, so most scripts stop while the panel still waits; a further key would clear it, which
// the last test checks.
void WriteFile(const std::string& path, std::size_t bytes) { std::ofstream(path, std::ios::binary) << std::string(bytes, 'z'); }

// Sets the host modification time as a local time, as DOS shows it.
void SetLocalTime(const std::string& path, int year, int month, int day, int h, int m, int s) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    // Minus one lets mktime decide whether summer time applies on that date; a fixed value could
    // shift the displayed hour by one.
    tm.tm_isdst = -1;
    timeval times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ::utimes(path.c_str(), times);
}

bool ValueIs(const Scenario& s, int y, const std::string& text) { return s.TextIs(176, y, text, kYellow, kBlack); }

constexpr int kAttributeY[] = {208, 224, 240, 256, 272, 288};  // archive, subdir, name, system, hidden, read only

void ExpectAttributes(const Scenario& s, const std::array<bool, 6>& set) {
    // All six lines are checked, so an attribute set by mistake fails just as a missing one does.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(ValueIs(s, kAttributeY[i], set[i] ? "set" : "not set")) << "line " << i;
}

// Key P opens the command; the script ends while the panel waits.
constexpr const char* kOpen = "click 600 400\nkey p\n";

TEST(ProgramInfo, AFileShowsItsSizeDateTimeAndAttributes) {
    Scenario s;
    std::filesystem::create_directories(s.HostDirectory() + "/TOOLS");
    std::string path = s.HostDirectory() + "/TOOLS/report.doc";
    WriteFile(path, 1234);
    SetLocalTime(path, 2001, 2, 3, 4, 5, 6);
    // The first Enter goes into TOOLS, Down leaves the first entry there, and the second Enter
    // picks the file.
    EXPECT_EQ(s.Run(std::string(kOpen) + "key Enter\nkey Down\nkey Enter\n"), 3);
    EXPECT_TRUE(ValueIs(s, 80, "C:\\TOOLS\\"));
    EXPECT_TRUE(ValueIs(s, 112, "1234 bytes"));
    // Month, day and two-digit year: 3 February 2001.
    EXPECT_TRUE(ValueIs(s, 144, "02/03/01"));
    EXPECT_TRUE(ValueIs(s, 160, "04:05:06"));
    ExpectAttributes(s, {true, false, false, false, false, false});
}

TEST(ProgramInfo, ADirectoryPickedWithShift) {
    Scenario s;
    std::filesystem::create_directories(s.HostDirectory() + "/TOOLS");
    // Plain Enter would go into the directory; with Shift it is picked itself and the path stays
    // C:\.
    EXPECT_EQ(s.Run(std::string(kOpen) + "key Shift+Enter\n"), 3);
    EXPECT_TRUE(ValueIs(s, 80, "C:\\"));
    EXPECT_TRUE(ValueIs(s, 112, "<DIR>"));
    ExpectAttributes(s, {false, true, false, false, false, false});
    EXPECT_EQ(s.Prog().Chooser().currentPath, "C:\\") << "the directory is not entered";
}

TEST(ProgramInfo, AnEmptyHiddenReadOnlyFile) {
    Scenario s;
    // The leading dot makes the file hidden, and mode 0444, without write permission, makes it
    // read only.
    std::string path = s.HostDirectory() + "/.secret";
    WriteFile(path, 0);
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(s.Run(std::string(kOpen) + "key Enter\n"), 3);
    // The blanks matter: they show that a size of 0 stands alone, without the word bytes that
    // follows 1234 above.
    EXPECT_TRUE(ValueIs(s, 112, "0       "));
    ExpectAttributes(s, {true, false, false, false, true, true});
}

TEST(ProgramInfo, TheVolumeLabelShowsTheDateAndTimeOfItsEntry) {
    ImageDirectory dir;
    std::string image = dir.MakeFloppy("disk.img");
    ASSERT_TRUE(Label(image, "MYVOLUME12"));
    Scenario s;
    s.config.Drive('C') = ImageDrive(image);
    EXPECT_EQ(s.Run(std::string(kOpen) + "key Enter\n"), 3);
    EXPECT_TRUE(ValueIs(s, 144, "03/15/94"));
    EXPECT_TRUE(ValueIs(s, 160, "13:45:22"));
    ExpectAttributes(s, {false, false, true, false, false, false});
}

TEST(ProgramInfo, EndsWithTheDesktopClearedAfterAKeyOrACancel) {
    // One run picks a file and leaves the panel with a key, the other cancels in the chooser; both
    // must end with no name chosen.
    for (const char* end : {"key Enter\nkey Space\n", "key Esc\n"}) {
        Scenario s;
        WriteFile(s.HostDirectory() + "/a.txt", 5);
        EXPECT_EQ(s.Run(std::string(kOpen) + end + "wait 2\n"), 3) << end;
        EXPECT_EQ(s.Pixel(100, 100), kBlack) << end;
        EXPECT_EQ(s.Pixel(180, 110), kBlack) << end;
        EXPECT_EQ(s.Prog().Chooser().chosenName, "") << end;
    }
}

}  // namespace
}  // namespace ravelton::testing
