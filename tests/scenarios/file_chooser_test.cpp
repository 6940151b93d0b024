// The file chooser: its entry lines and sort, and walking directories and drives by key and mouse.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/program.h"
#include "files/chooser_entry.h"
#include "files/file_chooser.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

// Checks how a directory entry becomes a fixed-width line and back, then walks the chooser through
// real directories with scripted keys and clicks. The host directory behind C: is filled first;
// ChooserRun then starts the program, builds the chooser and runs it. Path, chosen name and
// highlighted row are read from the program's chooser state, while list position and entry count
// come from the chooser object, kept after the run. A result of 0 means the chooser closed, 3 that
// it was still open when the script ended.
constexpr std::uint16_t Date(int year, int month, int day) {
    return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// The DOS packing: hours from bit 11, minutes from bit 5, and seconds halved into the low five
// bits. 04:05:06 becomes 8192 + 160 + 3 = 8355. An odd second would come back one lower, which is
// why the cases use even ones.
constexpr std::uint16_t Time(int h, int m, int s) { return static_cast<std::uint16_t>((h << 11) | (m << 5) | (s / 2)); }

struct LineCase {
    FoundEntry found;
    // The name takes 8 columns, dot and extension 4, the size 9, then date and time with a space
    // around each: 12 + 9 + 1 + 8 + 1 + 8 + 1 = 40.
    const char* line;  // 40 columns
};

// Directories keep their capitals and files become lower case, including accented letters of the
// DOS character set such as 90h to 82h. The size column holds nine digits, so 4294967295 loses its
// first one. ".." shows 0 rather than <DIR>.
TEST(ChooserEntry, LinesLaidOutInTheirColumns) {
    const LineCase cases[] = {
        {{"README.TXT", 0x20, Time(4, 5, 6), Date(2001, 2, 3), 1234}, "readme  .txt     1234 02/03/01 04:05:06 "},
        {{"COMMAND", 0x01, Time(23, 59, 58), Date(1999, 12, 31), 0}, "command             0 12/31/99 23:59:58 "},
        {{"TOOLS", 0x10, 0, Date(2000, 1, 1), 0}, "TOOLS           <DIR> 01/01/00 00:00:00 "},
        {{"OLD.DIR", 0x10, 0, Date(1980, 1, 1), 0}, "OLD     .DIR    <DIR> 01/01/80 00:00:00 "},
        {{"..", 0x10, 0, Date(1995, 7, 8), 0}, "..                  0 07/08/95 00:00:00 "},
        {{"BIG.DAT", 0x20, 0, Date(1995, 7, 8), 4294967295u}, "big     .dat294967295 07/08/95 00:00:00 "},
        {{"\x90T\x8E.\x9A", 0x20, 0, Date(1995, 7, 8), 7}, "\x82t\x84     .\x81          7 07/08/95 00:00:00 "},
        {{"MYDISK", 0x08, 0, Date(1995, 7, 8), 0}, "mydisk              0 07/08/95 00:00:00 "},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.found.name);
        ChooserEntry entry;
        EXPECT_TRUE(MakeEntry(c.found, entry));
        std::string expected(c.line);
        expected.resize(40, ' ');
        EXPECT_EQ(entry.line, expected);
        EXPECT_EQ(entry.attribute, c.found.attribute);
    }
    ChooserEntry dot;
    // A false result keeps the entry out of the list, which is how "." never appears in it.
    EXPECT_FALSE(MakeEntry({".", 0x10, 0, 0, 0}, dot));
}

TEST(ChooserEntry, NamesComeBackFromTheirLines) {
    for (const char* name : {"readme.txt", "command", "TOOLS", "OLD.DIR", "..", "a.b", "longname.ext"}) {
        SCOPED_TRACE(name);
        ChooserEntry entry;
        // Lower-case names are made files and the others directories, so each is already in the
        // case its line will use and must come back unchanged. ".." counts as a directory because
        // "." sorts below "a".
        FoundEntry found{name, static_cast<std::uint8_t>(name[0] >= 'a' ? 0x20 : 0x10), 0, 0, 0};
        EXPECT_TRUE(MakeEntry(found, entry));
        EXPECT_EQ(EntryName(entry.line), name);
    }
}

// Capitals come before small letters in byte order, which puts directories ahead of files named
// with letters, though "-dash" and "1st" precede APPS. "readme" comes before "readmex" because its
// padding is a space. Bytes compare unsigned: 87h goes last, where a signed comparison would put
// it first.
TEST(ChooserEntry, SortsByBytesAndFillsShortLists) {
    const char* names[] = {"README.TXT", "README", "READMEX", "ZED", "1ST", "-DASH", "..", "APPS", "\x80OOL"};
    std::vector<ChooserEntry> table;
    for (const char* n : names) {
        ChooserEntry e;
        bool dir = std::string(n) == "APPS" || std::string(n) == "ZED" || std::string(n) == "..";
        ASSERT_TRUE(MakeEntry({n, static_cast<std::uint8_t>(dir ? 0x10 : 0x20), 0, 0, 0}, e));
        table.push_back(e);
    }
    FinishTable(table);
    std::vector<std::string> order;
    for (std::size_t i = 0; i < 9; ++i) order.push_back(EntryName(table[i].line));
    EXPECT_EQ(order,
              (std::vector<std::string>{"-dash", "..", "1st", "APPS", "ZED", "readme", "readme.txt", "readmex", "\x87ool"}));
    // A short list is filled up to 26 entries, more than the 24 rows on screen, so each visible
    // row has an entry to draw. The fillers are blank and have attribute 0.
    ASSERT_EQ(table.size(), 26u);
    EXPECT_EQ(table[25].line, std::string(46, ' '));
    EXPECT_EQ(table[25].attribute, 0);
}

// The temporary stream closes at the end of the statement, so the size is on disk before the
// program starts. The directory must already exist: opening a file creates none, and a failure
// here is not reported.
void Touch(const std::string& path, std::size_t bytes = 0) { std::ofstream(path) << std::string(bytes, 'x'); }

// Runs the chooser in pick mode after start-up; the chooser outlives the run for a look at it.
struct ChooserRun {
    // Held here rather than in the lambda so that it can be examined when the script's end cuts
    // Run short. It is set before the chooser runs, and each further Run replaces it.
    std::unique_ptr<FileChooser> chooser;
    int Run(Scenario& s, const std::string& keys) {
        return s.Run("click 600 400\n" + keys, [this](Program& p) {
            if (!p.StartUp()) return;
            chooser = std::make_unique<FileChooser>(p, ChooserMode::Pick, "Edit a File");
            chooser->Run();
        });
    }
};

// The bottom pixel line of a row's text. Row 0 covers y 54 to 69, so the clicks at 60, 76 and 92
// hit rows 0, 1 and 2.
constexpr int RowY(int row) { return 69 + 16 * row; }

// The list shows the first 22 columns of a line: name and size, without the date. Padding to the
// full width also catches leftovers of an earlier, longer row. The text must not exceed 22
// characters, as the subtraction would wrap around.
std::string Row(const std::string& text) { return text + std::string(22 - text.size(), ' '); }

class ChooserWalk : public ::testing::Test {
protected:
    // Runs before each test in this fixture and gives it the same tree. TOOLS becomes row 0 at the
    // root and readme.txt row 1.
    void SetUp() override {
        root = s.HostDirectory();
        std::filesystem::create_directories(root + "/TOOLS/DEEP");
        Touch(root + "/readme.txt", 11);
        Touch(root + "/TOOLS/hex.exe", 300);
    }
    Scenario s;
    std::string root;
    ChooserRun run;
};

TEST_F(ChooserWalk, IntoADirectoryAndBackByKeys) {
    EXPECT_EQ(run.Run(s, "key Enter\n"), 3);  // TOOLS sorts first
    EXPECT_EQ(s.Prog().Chooser().currentPath, "C:\\TOOLS\\");
    EXPECT_TRUE(s.TextIs(30, 50, Row("C:\\TOOLS\\"), kYellow, kBlack));
    EXPECT_TRUE(s.TextIs(10, RowY(0), Row("..                  0"), kLightGrey, kBlack));
    EXPECT_TRUE(s.TextIs(10, RowY(1), Row("DEEP            <DIR>"), kBlack, kLightGrey));
    EXPECT_TRUE(s.TextIs(10, RowY(2), Row("hex     .exe      300"), kBlack, kLightGrey));

    // Starts from the root again: into TOOLS, down to DEEP and into it, then Enter twice on "..",
    // which is highlighted each time a directory opens.
    EXPECT_EQ(run.Run(s, "key Enter\nkey Down\nkey Enter\nkey Enter\nkey Enter\n"), 3);
    EXPECT_EQ(s.Prog().Chooser().currentPath, "C:\\");
    EXPECT_EQ(s.Prog().Chooser().selectedRow, 0);
    EXPECT_TRUE(s.TextIs(10, RowY(0), Row("TOOLS           <DIR>"), kLightGrey, kBlack));
    EXPECT_TRUE(s.TextIs(10, RowY(1), Row("readme  .txt       11"), kBlack, kLightGrey));
    EXPECT_EQ(run.chooser->EntryCount(), 2);  // no "." and no ".." at the root
}

TEST_F(ChooserWalk, IntoADirectoryAndBackByMouseAndPickAFile) {
    // Row 0 is TOOLS; in it row 2 is hex.exe.
    EXPECT_EQ(run.Run(s, "click 50 60\nclick 50 60\nclick 50 76\n"), 0);
    EXPECT_EQ(s.Prog().Chooser().currentPath, "C:\\");
    EXPECT_EQ(s.Prog().Chooser().chosenName, "readme.txt");
    EXPECT_EQ(run.Run(s, "click 50 60\nclick 50 92\n"), 0);
    // The path keeps its closing backslash and the chosen name has no path, so joining the two
    // gives the full file name.
    EXPECT_EQ(s.Prog().Chooser().currentPath, "C:\\TOOLS\\");
    EXPECT_EQ(s.Prog().Chooser().chosenName, "hex.exe");
}

// The highlight is on the directory TOOLS, and Enter with Shift or Ctrl closes the chooser without
// entering it or choosing anything. The click at y = 300 falls on blank row 15: it beeps and
// leaves the chooser open, so that case needs Esc.
TEST_F(ChooserWalk, CancelsAndEmptyRowsAndModifiedDirectoryPicks) {
    struct Case {
        const char* keys;
        int beeps;
    } cases[] = {{"key Esc\n", 0},       {"click 10 40\n", 0},           {"click 100 100 right\n", 0},
                 {"key Alt+F4\n", 0},    {"click 50 300\nkey Esc\n", 1}, {"key Shift+Enter\n", 0},
                 {"key Ctrl+Enter\n", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(run.Run(s, c.keys), 0) << c.keys;
        EXPECT_EQ(s.Prog().Chooser().chosenName, "") << c.keys;
        EXPECT_EQ(s.Prog().Chooser().currentPath, "C:\\") << c.keys;
        // The trace belongs to the latest run, so beeps of earlier cases are not counted again.
        auto trace = s.Trace();
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "beep"), c.beeps) << c.keys;
    }
}

TEST_F(ChooserWalk, LongPathsAreShortenedInThePathBar) {
    std::filesystem::create_directories(root + "/TOOLS/DEEP/DEEPER/DEEPEST");
    // Below the root, row 0 is "..", so each further level takes Down and then Enter.
    EXPECT_EQ(run.Run(s, "key Enter\nkey Down\nkey Enter\nkey Down\nkey Enter\nkey Down\nkey Enter\n"), 3);
    EXPECT_EQ(s.Prog().Chooser().currentPath, "C:\\TOOLS\\DEEP\\DEEPER\\DEEPEST\\");
    // The full path has 29 characters. With the middle levels replaced by "..." it has 22, the
    // width of the path bar.
    EXPECT_TRUE(s.TextIs(30, 50, "C:\\...\\DEEPER\\DEEPEST\\", kYellow, kBlack));
}

struct ScrollCase {
    const char* name;
    int files;
    std::string keys;
    // listTop is the index of the entry on the first visible row, and selectedRow counts from
    // there, 0 to 23. Their sum is the highlighted entry's index.
    int listTop, selectedRow, beeps;
};

class ChooserScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ChooserScroll, MovesTheListAndTheHighlight) {
    Scenario s;
    // Numbering from 100 keeps three digits in each name, so byte order is also number order and
    // entry i is file 100 + i.
    for (int i = 0; i < GetParam().files; ++i) Touch(s.HostDirectory() + "/f" + std::to_string(100 + i) + ".txt");
    ChooserRun run;
    EXPECT_EQ(run.Run(s, GetParam().keys), 3);
    EXPECT_EQ(run.chooser->ListTop(), GetParam().listTop);
    EXPECT_EQ(s.Prog().Chooser().selectedRow, GetParam().selectedRow);
    auto trace = s.Trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "beep"), GetParam().beeps);
    int top = GetParam().listTop, row = GetParam().selectedRow;
    // False for an empty list, whose highlighted row 0 has no file to compare.
    if (top + row < GetParam().files) {
        std::string name = "f" + std::to_string(100 + top + row) + "    .txt        0";
        EXPECT_TRUE(s.TextIs(10, RowY(row), Row(name), kLightGrey, kBlack));
    }
}

std::string Repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

// A page is 23 entries and the list top stops at the count less 24. With 60 files PgDn goes to 23,
// a second one is cut from 46 to 36 and beeps, and PgUp from there gives 13. With 30 files the
// first PgDn is already cut to 6. A list that fits the screen moves its highlight to the last
// entry instead, without a beep.
INSTANTIATE_TEST_SUITE_P(Table, ChooserScroll,
                         ::testing::Values(ScrollCase{"DownStopsOnThe23rd", 23, Repeat("key Down\n", 30), 0, 22, 0},
                                           ScrollCase{"EndOf23", 23, "key End\n", 0, 22, 0},
                                           ScrollCase{"DownScrollsToTheLast", 30, Repeat("key Down\n", 40), 6, 23, 0},
                                           ScrollCase{"PageDownFromTheTop", 60, "key PgDn\n", 23, 0, 0},
                                           ScrollCase{"PageDownAtTheEndBeeps", 30, "key PgDn\n", 6, 0, 1},
                                           ScrollCase{"PageUpLandingOnZeroBeeps", 60, "key PgDn\nkey Down\nkey PgUp\n", 0, 0, 1},
                                           ScrollCase{"PageUpAboveZero", 60, "key PgDn\nkey PgDn\nkey PgUp\n", 13, 0, 1},
                                           ScrollCase{"EndOfALongList", 60, "key End\n", 36, 23, 0},
                                           ScrollCase{"HomeAfterEnd", 60, "key End\nkey Home\n", 0, 0, 0},
                                           ScrollCase{"UpScrollsBack", 60, "key End\n" + Repeat("key Up\n", 25), 34, 0, 0},
                                           ScrollCase{"ButtonsByMouse", 60,
                                                      "click 198 300\nclick 198 428\nclick 198 60\nclick 198 100\n", 0, 0, 1},
                                           ScrollCase{"PageDownOnAShortList", 5, "key PgDn\n", 0, 4, 0},
                                           ScrollCase{"EmptyListKeepsRowZero", 0, "key Down\nkey PgDn\nkey End\n", 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileChooser, RefusesToGoDeeperThanDosPathsReach) {
    Scenario s;
    std::string deep = s.HostDirectory();
    // The path grows by one level on each pass, so the directories nest.
    for (int i = 0; i < 17; ++i) std::filesystem::create_directories(deep += "/LEVEL" + std::to_string(10 + i));
    ChooserRun run;
    // Each level adds 8 characters to the 3 of "C:\\": fifteen levels make 123, and a sixteenth
    // would make 131. The first Enter needs no Down because the root has no "..". The script tries
    // seventeen levels, so the last two attempts are refused.
    EXPECT_EQ(run.Run(s, "key Enter\n" + Repeat("key Down\nkey Enter\n", 16)), 3);
    EXPECT_EQ(s.Prog().Chooser().currentPath.size(), 3u + 15 * 8) << "the sixteenth level would pass 124 bytes";
    EXPECT_TRUE(s.TraceHas("beep"));
    // After the refusals the highlight is still on the subdirectory. Up moves it to ".." and Enter
    // leaves fourteen levels, so a refused step does not leave the chooser stuck.
    EXPECT_EQ(run.Run(s, "key Enter\n" + Repeat("key Down\nkey Enter\n", 16) + "key Up\nkey Enter\n"), 3);
    EXPECT_EQ(s.Prog().Chooser().currentPath.size(), 3u + 14 * 8) << "and it can still go up";
}

// DOS takes a path of 128 bytes with its zero byte: the chooser enters a directory whose path
// with "*.*" takes 127 and refuses one whose path takes one byte more.
TEST(FileChooser, EntersADirectoryUpToTheLongestPatternDosTakes) {
    std::string levels = "C:\\";
    std::string host;
    for (int i = 0; i < 14; ++i) {
        levels += "LEVEL" + std::to_string(10 + i) + "\\";
        host += "/LEVEL" + std::to_string(10 + i);
    }
    // Fourteen levels of 8 characters after the 3 of the root. The lengths in the cases below rest
    // on this figure.
    ASSERT_EQ(levels.size(), 115u);
    struct Case {
        const char* name;
        // ABCDEFG.I comes first, though it is created second: its name is padded with a space in
        // the eighth column, which sorts below the H of ABCDEFGH.
        int row;  // below ".." and the other
        std::string path;
        int beeps;
    } cases[] = {
        {"ABCDEFGH", 2, levels + "ABCDEFGH\\", 0},  // 124 bytes, 127 with "*.*"
        {"ABCDEFG.I", 1, levels, 1},                // 125: refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        std::filesystem::create_directories(s.HostDirectory() + host + "/ABCDEFGH");
        std::filesystem::create_directories(s.HostDirectory() + host + "/ABCDEFG.I");
        ChooserRun run;
        EXPECT_EQ(run.Run(s, "key Enter\n" + Repeat("key Down\nkey Enter\n", 13) + Repeat("key Down\n", c.row) + "key Enter\n"),
                  3);
        EXPECT_EQ(s.Prog().Chooser().currentPath, c.path);
        auto trace = s.Trace();
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "beep"), c.beeps);
        // Either way the directory shown is listed, ".." on top; lit when it was just entered.
        bool entered = c.beeps == 0;
        EXPECT_TRUE(
            s.TextIs(10, RowY(0), Row("..                  0"), entered ? kLightGrey : kBlack, entered ? kBlack : kLightGrey));
    }
}

TEST(FileChooser, StopsReadingAtTheTableAndShowsWhatItHas) {
    Scenario s;
    for (int i = 0; i < 2100; ++i) Touch(s.HostDirectory() + "/n" + std::to_string(10000 + i));
    ChooserRun run;
    EXPECT_EQ(run.Run(s, "key End\n"), 3);
    // Reading stops at 2001 entries although 2100 files exist. The test fixes the count and the
    // order but not which files were read.
    EXPECT_EQ(run.chooser->EntryCount(), 2001);
    EXPECT_EQ(run.chooser->ListTop(), 2001 - 24);
    const auto& table = run.chooser->Table();
    // Checks the entries that were read and no further.
    EXPECT_TRUE(std::is_sorted(table.begin(), table.begin() + 2001,
                               [](const ChooserEntry& a, const ChooserEntry& b) { return a.line < b.line; }));
}

TEST(FileChooser, KeepsItsRowAcrossUsesAndBeepsOnABlankOne) {
    Scenario s;
    for (int i = 0; i < 8; ++i) Touch(s.HostDirectory() + "/f" + std::to_string(i) + ".txt");
    ChooserRun run;
    // The first use picks row 5; the second opens on row 5 of a list now two entries long.
    EXPECT_EQ(s.Run("click 600 400\n" + Repeat("key Down\n", 5) + "key Enter\nkey Enter\n",
                    [&](Program& p) {
                        if (!p.StartUp()) return;
                        FileChooser(p, ChooserMode::Pick, "Edit a File").Run();
                        EXPECT_EQ(p.Chooser().chosenName, "f5.txt");
                        // Leaves f0 and f1, so the remembered row 5 is now blank. The second Enter
                        // hits it, beeps and keeps the chooser open, and the script then ends
                        // there.
                        for (int i = 2; i < 8; ++i)
                            std::filesystem::remove(s.HostDirectory() + "/f" + std::to_string(i) + ".txt");
                        run.chooser = std::make_unique<FileChooser>(p, ChooserMode::Pick, "Edit a File");
                        run.chooser->Run();
                    }),
              3);
    EXPECT_EQ(s.Prog().Chooser().selectedRow, 5);
    EXPECT_TRUE(s.TraceHas("beep"));
    EXPECT_TRUE(s.TextIs(10, RowY(5), Row(""), kLightGrey, kBlack));
}

TEST(FileChooser, SwitchesDrivesThroughTheDrivePanel) {
    Scenario s;
    std::string d = s.HostDirectory() + "/other";
    std::filesystem::create_directories(d + "/SUB");
    Touch(d + "/on-d.txt", 3);
    s.config.Drive('D') = {platform::DriveConfig::Kind::HostDirectory, d, false};
    ChooserRun run;
    // Tab and a typed letter; the path bar and a click on D's button (column 0, row 3).
    for (const char* open : {"key Tab\ntype d\n", "click 100 40\nwait 3\nclick 280 147\n"}) {
        // The "wait 3" separates the click that opens the panel from the click inside it.
        SCOPED_TRACE(open);
        EXPECT_EQ(run.Run(s, std::string("key Down\n") + open), 3);
        EXPECT_EQ(s.Prog().Chooser().currentPath, "D:\\");
        EXPECT_EQ(s.Prog().Chooser().selectedRow, 0);
        EXPECT_TRUE(s.TextIs(10, RowY(0), Row("SUB             <DIR>"), kLightGrey, kBlack));
        EXPECT_EQ(s.Pixel(300, 200), kBlack) << "the panel is erased";
    }
    // Cancelled, a missing drive typed, and a missing drive clicked then Esc: C: stays.
    for (const char* stay : {"key Tab\nkey Esc\n", "key Tab\ntype q\n", "key Tab\nwait 3\nclick 340 57\nkey Esc\n",
                             "key Tab\nwait 3\nclick 100 100 right\n"}) {
        EXPECT_EQ(run.Run(s, stay), 3) << stay;
        EXPECT_EQ(s.Prog().Chooser().currentPath, "C:\\") << stay;
    }
    EXPECT_EQ(run.Run(s, "key Tab\nwait 3\nclick 315 100\nkey Esc\n"), 3);
    EXPECT_TRUE(s.TraceHas("beep")) << "a click between the columns";
}

TEST(FileChooser, AnUnreadableDriveListsNothing) {
    Scenario s;
    ChooserRun run;
    // The path moves to A: even though the empty drive cannot be read. Down and Enter then act on
    // a list with no entries, and the chooser stays open.
    EXPECT_EQ(run.Run(s, "key Tab\ntype a\nkey Down\nkey Enter\n"), 3);
    EXPECT_EQ(s.Prog().Chooser().currentPath, "A:\\");
    EXPECT_EQ(run.chooser->EntryCount(), 0);
    EXPECT_TRUE(s.TextIs(10, RowY(0), Row(""), kLightGrey, kBlack));
}

TEST(FileChooser, TheVolumeLabelsLineCarriesTheDateAndTimeOfItsEntry) {
    ImageDirectory dir;
    std::string image = dir.MakeFloppy("disk.img");
    ASSERT_TRUE(Label(image, "MYVOLUME12"));
    Scenario s;
    s.config.Drive('C') = ImageDrive(image);
    ChooserRun run;
    EXPECT_EQ(run.Run(s, ""), 3);
    ASSERT_EQ(run.chooser->EntryCount(), 1);
    // DOS reports a label like a file name, with a dot after the eighth character, so MYVOLUME12
    // is listed as myvolume.12. It is the one entry of an otherwise empty disk.
    EXPECT_EQ(run.chooser->Table()[0].line, "myvolume.12         0 03/15/94 13:45:22 ");
    EXPECT_TRUE(s.TextIs(10, RowY(0), Row("myvolume.12         0"), kLightGrey, kBlack));
}

}  // namespace
}  // namespace ravelton::testing
