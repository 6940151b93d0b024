// The drive selector and Info, Drive: picking, cancelling, and the boot-sector values of FAT12,
// FAT16 and FAT32 volumes and of sectors that hold no FAT boot sector at all.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "app/program.h"
#include "disk/disk_errors.h"
#include "disk/drive_info.h"
#include "disk/drive_selector.h"
#include "platform/frontend/launcher/options.h"
#include "platform/machine/machine.h"
#include "platform/screen/screen_layer.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"
#include "tests/support/child_process.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

// Drives the selector panel and the Info, Drive screen with scripted keys and clicks, then checks
// the letter returned, the drive recorded, the text shown and the alerts in the trace. Scripts
// that go through start-up begin with the click in this constant. Drives are set in the scenario's
// config before the run that uses them. In the DriveInfo fixture, Show runs the program until the
// values are on screen and ExpectRows reads them back; for made FAT volumes the expected values
// come largely from minfo, a reader independent of the code under test.
constexpr const char* kPastAbout = "click 600 400\n";

int Beeps(const Scenario& s) {
    // Kept in a local so that begin and end belong to the same vector.
    auto trace = s.Trace();
    return static_cast<int>(std::count(trace.begin(), trace.end(), "beep"));
}

// The first sentence is looked up by AH, the second by AL, and "|" is the line break between them.
// The break comes with the second sentence: 06/0C gives "|General fault!" although AH 06 has no
// text, while 40/0D gives the first sentence alone with no break after it.
TEST(DiskErrorText, BuildsTheBodyFromBothTables) {
    struct Case {
        std::uint8_t ah, al;
        const char* body;
    } cases[] = {
        {0x80, 0x02, "Attachment failed to respond!|Drive not ready!"},
        {0x03, 0x00, "Write-protect fault!|Write-protect error!"},
        {0x04, 0x08, "Requested sector not found!|Sector not found!"},
        {0x99, 0x02, "|Drive not ready!"},  // AH outside its table: a leading line break
        {0x05, 0x0D, ""},
        {0x06, 0x0C, "|General fault!"},
        {0x07, 0xFF, ""},
        {0x40, 0x0D, "Seek operation failed!"},
    };
    // The casts to int make the codes print as numbers; a std::uint8_t would be streamed as a
    // character.
    for (const Case& c : cases) EXPECT_EQ(DiskErrorText(c.ah, c.al), c.body) << std::hex << int(c.ah) << "/" << int(c.al);
}

// The selector in pick mode on the default machine: A: (empty floppy drive) and C: exist.
struct Pick {
    // Becomes part of the gtest name, so it may hold letters and digits but no spaces or
    // punctuation.
    const char* name;
    std::string script;
    std::string result;
    // Counted from A = 1. A cancelled pick can still change it: clicking the missing B records 2
    // and leaves the panel open, while typing a missing letter closes the panel and records
    // nothing.
    std::int32_t drive;  // CurrentDrive afterwards (0: untouched)
    int beeps;
};

// The plain TEST(Selector, ...) cases further down share this name but not this fixture; the
// parameterised ones run as Table/Selector.
class Selector : public ::testing::TestWithParam<Pick> {};

TEST_P(Selector, PicksOrCancels) {
    Scenario s;
    // Cancelling returns an empty string, so a different starting value shows whether the selector
    // was reached at all. A failed ASSERT in the lambda leaves just the lambda, and the checks
    // below still run.
    std::string result = "unset";
    EXPECT_EQ(s.Run(kPastAbout + GetParam().script,
                    [&](Program& p) {
                        ASSERT_TRUE(p.StartUp());
                        // Any value but 0 would do: the selector has to reset the row whether a
                        // drive is picked or not.
                        p.Chooser().selectedRow = 7;
                        result = DriveSelector(p, 260, 32, SelectorMode::Pick);
                        EXPECT_EQ(p.Chooser().selectedRow, 0);
                    }),
              0);
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(s.Prog().Disk().currentDrive, GetParam().drive);
    EXPECT_EQ(Beeps(s), GetParam().beeps);
    // The panel's area is black again.
    for (int y = 20; y <= 444; y += 8) EXPECT_EQ(s.Pixel(300, y), kBlack) << y;
}

// Buttons stand 30 pixels apart in two columns of thirteen, A to M near x = 285 and N to Z near x
// = 345. So 285,92 is B and 345,62 is N, both missing on this machine. The strip between the
// columns, x = 315, beeps, while the gap between two rows, y = 137, is silent.
INSTANTIATE_TEST_SUITE_P(
    Table, Selector,
    ::testing::Values(Pick{"LowerCaseLetter", "type c\n", "C", 3, 0}, Pick{"UpperCaseLetter", "key Shift+c\n", "C", 3, 0},
                      Pick{"ClickOnC", "click 285 122\n", "C", 3, 0}, Pick{"ClickOnA", "click 260 52\n", "A", 1, 0},
                      Pick{"MissingLetterTypedCloses", "type b\n", "", 0, 0},
                      Pick{"MissingLetterClickedStaysOpen", "click 285 92\nkey Esc\n", "", 2, 0},
                      Pick{"MissingThenPresent", "click 345 62\ntype c\n", "C", 3, 0}, Pick{"Esc", "key Esc\n", "", 0, 0},
                      Pick{"AltF4", "key Alt+F4\n", "", 0, 0}, Pick{"RightButton", "click 285 122 right\n", "", 0, 0},
                      Pick{"BetweenTheColumnsBeeps", "click 315 122\nkey Esc\n", "", 0, 1},
                      Pick{"RightOfThePanelNothing", "click 390 122\nkey Esc\n", "", 0, 0},
                      Pick{"BetweenTwoRowsNothing", "click 285 137\nkey Esc\n", "", 0, 0},
                      Pick{"OtherKeysNothing", "key Enter\nkey 1\nkey Esc\n", "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Selector, IgnoresKeysTypedAheadAndTheButtonStillHeld) {
    Scenario s;
    std::string result = "unset";
    // Had the selector accepted the held button or the waiting "c", it would have returned "C" and
    // set the drive to 3. The Esc after the release is the first input it may act on.
    EXPECT_EQ(s.Run(std::string(kPastAbout) + "press 260 112\nwait 3\nrelease\nwait 1\nkey Esc\n",
                    [&](Program& p) {
                        ASSERT_TRUE(p.StartUp());
                        // The button goes down over C: before the panel opens, and a "c" waits in the buffer.
                        while (p.Screen().MouseButtons() == 0) {}
                        // A BIOS key word: scan code 2E in the high byte, the character 63, "c",
                        // in the low one.
                        s.Pc().Keys().Push(0x2E63);
                        result = DriveSelector(p, 260, 32, SelectorMode::Pick);
                    }),
              0);
    EXPECT_EQ(result, "");
    EXPECT_EQ(s.Prog().Disk().currentDrive, 0);
}

TEST(Selector, DrawsPresentDrivesBlackAndMissingOnesGrey) {
    Scenario s;
    EXPECT_EQ(s.Run(std::string(kPastAbout) + "key d\n"), 3);
    EXPECT_TRUE(s.TextIs(292, 46, "Drives", kYellow, kBlack));
    EXPECT_TRUE(s.TextIs(281, 70, "A", kBlack, kLightGrey));
    EXPECT_TRUE(s.TextIs(281, 130, "C", kBlack, kLightGrey));
    // A missing drive still gets its button and differs by the letter's colour alone, so the
    // positions of the others do not depend on which drives exist.
    EXPECT_TRUE(s.TextIs(281, 100, "B", kDarkGrey, kLightGrey));
    EXPECT_TRUE(s.TextIs(341, 430, "Z", kDarkGrey, kLightGrey));
}

TEST(Selector, ChooserModeSwitchesTheDefaultDriveAndThePath) {
    Scenario s;
    ImageDirectory dir;
    s.config.Drive('D') = ImageDrive(dir.MakeFloppy("d.img"));
    int refreshed = 0;
    EXPECT_EQ(s.Run(std::string(kPastAbout) + "type d\n",
                    [&](Program& p) {
                        ASSERT_TRUE(p.StartUp());
                        // In Chooser mode the pick is acted on rather than just returned: DOS's
                        // default drive changes, the path becomes the drive's root, and the
                        // callback runs once.
                        DriveSelector(p, 260, 32, SelectorMode::Chooser, [&] { ++refreshed; });
                        // DOS function 19h returns the default drive counted from A = 0, so D is 3
                        // here, whereas currentDrive counts from 1.
                        p.Regs().setAh(0x19);
                        p.CallInterrupt(0x21);
                        EXPECT_EQ(p.Regs().al(), 3);
                    }),
              0);
    EXPECT_EQ(s.Prog().Chooser().currentPath, "D:\\");
    EXPECT_EQ(refreshed, 1);
}

// The values column of Info, Drive, top to bottom.
std::vector<std::string> ShownValues(const std::vector<std::pair<std::string, std::string>>& rows) {
    // Dropping the labels leaves the row number as the index: 1 is the total, 3 the hidden
    // sectors, 9 the root directory, 10 the media type and 11 the space.
    std::vector<std::string> values;
    for (const auto& row : rows) values.push_back(row.second);
    return values;
}

// gtest builds a new fixture for each test, so drives set in one test do not reach the next;
// within a test they last from one Show to the next.
class DriveInfo : public ::testing::Test {
protected:
    // Info, Drive on the letter; the screen is left waiting for a key.
    void Show(char letter, bool removable = false) {
        // The letter is typed into the selector that "d" opens. A removable drive first asks for a
        // disk, and "c" answers with _Cont. The result 3 says that the script ended with the
        // program still waiting, which keeps the values on screen for ExpectRows.
        EXPECT_EQ(s.Run(std::string(kPastAbout) + "key d\ntype " + letter + "\n" + (removable ? "key c\n" : "")), 3);
    }
    // Takes the values from the top and checks as many as it is given, so a test may pass just the
    // first two. There must be no more than twelve, the number of labels. Row i has its text at y
    // = 64 + 16 * i, which puts the last one, the space, at 240.
    void ExpectRows(const std::vector<std::string>& values) {
        const char* labels[] = {
            "Bytes per Sector:",  "Total Sectors:",  "Boot Sectors (reserved):", "Hidden Sectors:", "Sectors per Cluster:",
            "Sectors per Track:", "FATs:",           "Sectors per FAT:",         "Heads:",          "Max Root Directories:",
            "Media Type:",        "Space Available:"};
        for (std::size_t i = 0; i < values.size(); ++i) {
            int y = 64 + 16 * static_cast<int>(i);
            EXPECT_TRUE(s.TextIs(224, y, values[i], kYellow, kBlack)) << labels[i] << " " << values[i];
            // The value ends there: nothing after it.
            EXPECT_TRUE(s.TextIs(224 + 8 * static_cast<int>(values[i].size()), y, " ", kBlack, kBlack)) << labels[i];
        }
    }
    Scenario s;
    ImageDirectory dir;
};

TEST_F(DriveInfo, FloppyInDriveAByKeyAndByMenu) {
    s.config.Drive('A') = ImageDrive(dir.MakeFloppy("a.img"), 0, false, true);
    // The way through the menu: F1 opens it, two steps down and Enter reach the same selector that
    // "d" opens directly. The values must agree whichever way was taken.
    EXPECT_EQ(s.Run(std::string(kPastAbout) + "key F1\nkey Down\nkey Down\nkey Enter\ntype a\nkey c\n"), 3);
    ExpectRows({"512", "2880"});
    Show('a', true);
    EXPECT_TRUE(s.TraceHas(R"(alert 2 1 "Ravelton v2.7||Insert a disk in Drive A!" "_Cont|_Abort" -> 1)"));
    // 224 entries at 16 to a sector are 14 sectors, and 2880 sectors of 512 bytes are 1474560
    // bytes, or 1440K.
    ExpectRows({"512", "2880", "1", "0", "1", "18", "2", "9", "2", "224 (14 sectors)", "removeable", "1440K (1474560)"});
}

// The number minfo gives for a field of the image's boot sector ("fats: 2", "sector size: 512 bytes").
std::string MinfoField(const std::string& image, const std::string& field) {
    Finished minfo = RunToEnd({"minfo", "-i", image, "::"}, {});
    EXPECT_EQ(minfo.exitCode, 0) << image;
    // Searching from this heading on keeps similar lines in the earlier part of minfo's output
    // from being taken for boot-sector fields.
    std::size_t block = minfo.output.find("bootsector information");
    std::istringstream lines(block == std::string::npos ? "" : minfo.output.substr(block));
    for (std::string line; std::getline(lines, line);) {
        // The name must start the line and be followed by the colon, so "fats" cannot match inside
        // "sectors per fat".
        if (!line.starts_with(field + ": ")) continue;
        std::string value = line.substr(field.size() + 2);
        return value.substr(0, value.find(' '));
    }
    // Fails the test but lets it go on with an empty string. A caller that passes that to
    // std::stoull gets an exception instead of a number.
    ADD_FAILURE() << "minfo has no " << field << " for " << image;
    return "";
}

TEST_F(DriveInfo, Fat16AndFat32Volumes) {
    struct Case {
        const char* options;
        std::uint32_t kilobytes;
        std::string total, root, space;
        const char* totalField;  // where minfo reports the total
    } cases[] = {
        {"-F 16", 16384, "32768", "512 (32 sectors)", "16384K (16777216)", "small size"},
        // FAT32 keeps its size in the 32-bit field and has no fixed root directory.
        {"-F 32 -s 1", 65536, "131072", "0 (0 sectors)", "65536K (67108864)", "big size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string image = dir.MakeFat(std::to_string(c.kilobytes) + ".img", c.kilobytes, c.options);
        s.config.Drive('D') = ImageDrive(image);
        Show('d');
        EXPECT_FALSE(s.TraceHas(R"(alert 2 1 "Ravelton v2.7||Insert a disk in Drive D!" "_Cont|_Abort" -> 1)"));
        // Confirms the written total against the image first, so that a mismatch on screen points
        // at the program and not at the table.
        EXPECT_EQ(MinfoField(image, c.totalField), c.total);
        // What mkfs.fat chose, as minfo reads it.
        auto field = [&](const char* name) { return MinfoField(image, name); };
        ExpectRows({field("sector size"), c.total, field("reserved (boot) sectors"), field("hidden sectors"),
                    field("cluster size"), field("sectors per track"), field("fats"), field("sectors per fat"), field("heads"),
                    c.root, "nonremoveable", c.space});
    }
}

TEST_F(DriveInfo, PartitionsOfAnMbrDisk) {
    std::string disk = dir.MakePartitionedDisk("disk.img");
    s.config.Drive('D') = ImageDrive(disk, 1);
    // MBR numbering: 1 to 4 are the primary partitions, and 5 is the first logical one inside an
    // extended partition.
    s.config.Drive('E') = ImageDrive(disk, 5);
    Show('d');
    ExpectRows({"512", "32768"});
    Show('e');
    ExpectRows({"512", "2880"});
    EXPECT_TRUE(s.TextIs(224, 240, "1440K (1474560)", kYellow, kBlack));
}

// Each FAT partition of a GPT disk, as @all attaches them, shows its own boot sector as minfo
// reads it inside the disk; on a disk of 4096-byte sectors its sectors are 4096 bytes.
TEST_F(DriveInfo, PartitionsOfAGptDisk) {
    for (const ImageDirectory::GptLayout* layout : {&ImageDirectory::kGpt512, &ImageDirectory::kGpt4096}) {
        SCOPED_TRACE(layout->name);
        std::string disk = dir.MakeGptDisk(std::string("gpt") + layout->name + ".img", *layout);
        platform::OptionsOutcome parsed = platform::ParseOptions({"--drive", "D:=" + disk + "@all"}, dir.Path(""));
        // An ASSERT because the loop below dereferences the options.
        ASSERT_TRUE(parsed.options) << parsed.message;
        for (char letter : {'D', 'E'}) s.config.Drive(letter) = parsed.options->machine.Drive(letter);
        for (int number : {1, 2}) {
            SCOPED_TRACE(number);
            // Partition 1 gives "d" and 2 gives "e", in lower case for typing; the config is asked
            // with the capital.
            const char letter = static_cast<char>('c' + number);
            ASSERT_EQ(s.config.Drive(static_cast<char>(letter - 'a' + 'A')).partition, number);
            Show(letter);
            // minfo is pointed at the partition's start inside the disk image, so it reads the
            // same boot sector the program should find there.
            auto field = [&](const char* name) { return MinfoField(AtOffset(disk, layout->Offset(number)), name); };
            const std::uint64_t sectorSize = std::stoull(field("sector size"));
            EXPECT_EQ(sectorSize, layout->lbaSize);
            const std::uint64_t bytes = std::stoull(field("small size")) * sectorSize;
            EXPECT_EQ(bytes, layout->PartitionBytes(number));
            const std::uint64_t slots = std::stoull(field("max available root directory slots"));
            ExpectRows({field("sector size"), field("small size"), field("reserved (boot) sectors"), field("hidden sectors"),
                        field("cluster size"), field("sectors per track"), field("fats"), field("sectors per fat"),
                        field("heads"),
                        // The screen counts 16 entries a sector, whatever the sector size.
                        std::to_string(slots) + " (" + std::to_string(slots / 16) + " sectors)", "nonremoveable",
                        std::to_string(bytes / 1024) + "K (" + std::to_string(bytes) + ")"});
        }
    }
}

TEST_F(DriveInfo, SectorsThatAreNoFatBootSectorShowWhatTheyHold) {
    // The C++ standard fixes this generator's sequence, so the seed gives the same bytes
    // everywhere. The random case is the one that draws from it; another drawing case placed
    // before it would change the numbers expected there.
    std::mt19937 random(7);
    struct Case {
        const char* name;
        int fill;  // -1: random bytes
        std::vector<std::string> rows;
    } cases[] = {
        {"zeros", 0x00, {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0 (0 sectors)", "nonremoveable", "0K (0)"}},
        // The hidden-sector field has its top bit set: shown as 0.
        {"ones",
         0xFF,
         {"65535", "65535", "65535", "0", "255", "65535", "255", "65535", "65535", "65535 (4095.9375 sectors)", "nonremoveable",
          "4194176.00097656K (4294836225)"}},
        // Bytes 11 to 35: 17 48 59 6E 2A DA 88 A7 E6 44 B0 7F 87 AC 00 4B 37 FA 06 13 BC 2C BF 45 38.
        {"random",
         -1,
         {"18455", "17638", "10862", "0", "89", "172", "218", "34687", "14155", "42888 (2680.5 sectors)", "nonremoveable",
          "317880.166015625K (325509290)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes sector(512);
        for (auto& b : sector) b = static_cast<std::uint8_t>(c.fill >= 0 ? c.fill : static_cast<int>(random() & 0xFF));
        sector[510] = sector[511] = 0;  // no partition table either
        std::string image = dir.Path(std::string(c.name) + ".img");
        // Grown after the fill loop, so the pattern stays in sector 0.
        sector.resize(64 * 512);
        WriteFile(image, sector);
        s.config.Drive('D') = ImageDrive(image);
        Show('d');
        ExpectRows(c.rows);
    }
}

TEST(DriveInfoRows, ShowsLargeFieldsUnsignedAndCapacityWithoutOverflow) {
    BootParameters boot;
    boot.bytesPerSector = 512;
    boot.rootEntries = 100;
    boot.totalSectors32 = 4194304;  // 2 GiB
    // The largest hidden-sector count that is shown as it is; one more, 80000000h below, is shown
    // as 0.
    boot.hiddenSectors = 0x7FFFFFFF;
    auto shown = ShownValues(DriveInfoRows(boot, "nonremoveable"));
    EXPECT_EQ(shown[3], "2147483647");
    EXPECT_EQ(shown[9], "100 (6.25 sectors)");
    EXPECT_EQ(shown[11], "2097152K (2147483648)");

    boot.totalSectors16 = 40000;  // takes precedence, and is no negative number
    boot.totalSectors32 = 0xFFFFFFFF;
    boot.hiddenSectors = 0x80000000;
    shown = ShownValues(DriveInfoRows(boot, "removeable"));
    EXPECT_EQ(shown[1], "40000");
    EXPECT_EQ(shown[3], "0");
    EXPECT_EQ(shown[10], "removeable");
    EXPECT_EQ(shown[11], "20000K (20480000)");

    // With the 16-bit total at 0 the 32-bit one counts again: FFFFFFFFh sectors of 512 bytes are
    // 2199023255040 bytes, which would overflow 32-bit arithmetic.
    boot.totalSectors16 = 0;
    EXPECT_EQ(ShownValues(DriveInfoRows(boot, ""))[11], "2147483647.5K (2199023255040)");
}

TEST_F(DriveInfo, FailuresAndAbortEndTheScreenAndTheSelector) {
    // Drive A: is an empty floppy drive and C: a host directory without sectors to read. Esc on
    // the question counts as going on, so it ends in the same read error as _Cont; _Abort returns
    // without that error.
    struct Case {
        const char* name;
        std::string script;
        std::string alert;
    } cases[] = {
        {"EmptyDrive", "key d\ntype a\nkey c\nkey Enter\n",
         R"(alert 3 1 "Ravelton v2.7||Attachment failed to respond!|Drive not ready!" "OK!" -> 1)"},
        {"EscOnTheQuestionReadsToo", "key d\ntype a\nkey Esc\nkey Enter\n",
         R"(alert 3 1 "Ravelton v2.7||Attachment failed to respond!|Drive not ready!" "OK!" -> 1)"},
        {"HostDirectory", "key d\ntype c\nkey Enter\n", R"(alert 3 1 "Ravelton v2.7||Bad command!|Unknown unit!" "OK!" -> 1)"},
        {"Abort", "key d\ntype a\nkey a\n", R"(alert 2 1 "Ravelton v2.7||Insert a disk in Drive A!" "_Cont|_Abort" -> 2)"},
    };
    for (const Case& c : cases) {
        // The 0 proves that "q" reached the menu. With an alert or the selector still open, the
        // script would have run out and given 3.
        SCOPED_TRACE(c.name);
        // Afterwards the menu loop runs again: F10 would be nothing, "q" ends the program.
        EXPECT_EQ(s.Run(kPastAbout + c.script + "key q\n"), 0);
        EXPECT_TRUE(s.TraceHas(c.alert));
        for (int y = 30; y <= 470; y += 20) EXPECT_EQ(s.Pixel(300, y), kBlack) << y;
    }
}

}  // namespace
}  // namespace ravelton::testing
