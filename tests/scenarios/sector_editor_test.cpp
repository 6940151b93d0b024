// The sector editor on disk images: regions of a FAT12 floppy, movement with wrap-around, Goto,
// Write reaching the image and nothing else, printing, and every way a transfer fails.
#include <gtest/gtest.h>

#include <random>

#include "app/program.h"
#include "disk/drive_info.h"
#include "disk/sector_access.h"
#include "editors/sector_editor.h"
#include "platform/pc.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"
#include "tests/support/child_process.h"
#include "ui/colours.h"
#include "ui/data_segment.h"

namespace ravelton::testing {
namespace {

// Runs the whole program from scripts of keys and clicks over generated disk images, then compares
// what it left behind: trace lines, text and pixels on the screen, the editor's page and the image
// file. The floppy tests share a fixture that puts an image in drive A, and kOpenA takes them from
// the start to an open editor by picking the drive and answering Cont. The failure and odd-image
// tests attach their images as D instead. Two groups skip the user's route: the layout tests feed
// boot parameters straight to VolumeLayout, and the register test calls ReadSector from inside the
// run.
const std::string kOpenA = "click 600 400\nkey a\ntype a\nkey c\n";
constexpr std::int32_t kFloppySectors = 2880;

// Counts the trace lines that are exactly "beep", so chirps and alerts don't add to it. The trace
// is held in a local so that begin() and end() belong to one container.
int Beeps(const Scenario& s) {
    auto trace = s.Trace();
    return static_cast<int>(std::count(trace.begin(), trace.end(), "beep"));
}

// Script for the Goto question. An empty sector drops the type line, so Enter answers with nothing
// typed; a leading $ is hexadecimal, so Goto("$20") ends on sector 32.
std::string Goto(const std::string& sector) {
    return "key g\n" + (sector.empty() ? "" : "type " + sector + "\n") + "key Enter\n";
}

// The four spaces at either end belong to the text: StatusIs works out the position from the full
// length, so dropping them would move the expected place as well.
std::string Status(std::int32_t sector, const std::string& region) {
    return "    Drive A/Sector #" + std::to_string(sector) + " " + region + "    ";
}

// "Sector Editor" centred on the left half of the title bar.
bool TitleShown(const Scenario& s) { return s.TextIs(176 - 4 * 13, 18, "Sector Editor", kYellow, kBlack); }

// Characters are 8 pixels wide, so half the text is 4 pixels per character, centred on x 484.
// Status(0, "(Boot)") has 32 characters and must start at 484 - 128 = 356; another digit in the
// sector number moves the start 4 pixels left.
bool StatusIs(const Scenario& s, const std::string& text) {
    return s.TextIs(484 - 4 * static_cast<int>(text.size()), 18, text, kYellow, kBlack);
}

// A FAT12 floppy in a removable A: with one file on it.
class SectorEditor : public ::testing::Test {
protected:
    // mcopy puts the file into the image from outside the program. The check is an EXPECT because
    // GoogleTest's ASSERT macros return from the function and can't be used in a constructor; a
    // failed copy is therefore reported and the test goes on.
    SectorEditor() {
        floppy = dir.MakeFloppy("a.img");
        std::string file = dir.Path("HELLO.TXT");
        WriteFile(file, Bytes(700, 'h'));
        EXPECT_TRUE(Shell("mcopy -i " + Quoted(floppy) + " " + Quoted(file) + " ::/"));
        s.config.Drive('A') = ImageDrive(floppy, 0, false, true);
    }
    // Declared first, so destroyed last: the scenario goes away before the directory that holds
    // its image.
    ImageDirectory dir;
    std::string floppy;
    Scenario s;
};

TEST_F(SectorEditor, OpensOnTheBootSectorOfThePickedDriveByKeyAndByMenu) {
    // Both routes end in the same drive picker. By menu, Right goes from Info to Edit and two
    // Downs reach its third item, Sector.
    for (const char* open : {"click 600 400\nkey a\n", "click 600 400\nkey F1\nkey Right\nkey Down\nkey Down\nkey Enter\n"}) {
        SCOPED_TRACE(open);
        // Run gives 3 when the script ends with the program still running, which leaves the
        // editor's screen up for the checks below. Scripts that quit the program give 0.
        EXPECT_EQ(s.Run(std::string(open) + "type a\nkey c\n"), 3);
        EXPECT_TRUE(s.TraceHas(R"(alert 2 1 "Ravelton v2.7||Insert a disk in Drive A!" "_Cont|_Abort" -> 1)"));
        EXPECT_TRUE(TitleShown(s));
        EXPECT_TRUE(StatusIs(s, Status(0, "(Boot)")));
        EXPECT_TRUE(s.TextTopIs(8, 42, "00000000", kRed, kLightGrey, 12));
        // The dump has 32 rows of 16 bytes, 12 pixels apart. The last is row 31: offset 31 * 16 =
        // 496 = 1F0h, at y 42 + 372 = 414.
        EXPECT_TRUE(s.TextTopIs(8, 42 + 12 * 31, "000001F0", kRed, kLightGrey, 12));
        Bytes boot = ReadAt(floppy, 0, 512);
        EXPECT_TRUE(std::equal(boot.begin(), boot.end(), s.Prog().Editor().page.begin()));
        // Drive numbers here count from 1 for A, so D is 4.
        EXPECT_EQ(s.Prog().Disk().currentDrive, 1);
    }
}

// One movement case: the keys are appended to kOpenA, so they start from sector 0, and the sector
// and region are where they must end.
struct Walk {
    const char* name;
    std::string keys;
    std::int32_t sector;
    const char* region;
};

// Adds the parameter through WithParamInterface because SectorEditor already derives from Test;
// TestWithParam would bring in a second Test base.
class SectorWalk : public SectorEditor, public ::testing::WithParamInterface<Walk> {};

TEST_P(SectorWalk, CrossesRegionsAndWrapsWithoutBeeping) {
    EXPECT_EQ(s.Run(kOpenA + GetParam().keys), 3);
    // The same answer is checked in three places: the sector number in the disk state, the status
    // line on the screen, and the page against the bytes of the image. A move that updates the
    // number without reading the sector fails on the last.
    EXPECT_EQ(s.Prog().Disk().currentSector, GetParam().sector);
    EXPECT_TRUE(StatusIs(s, Status(GetParam().sector, GetParam().region)));
    Bytes expected = ReadAt(floppy, std::uint64_t(GetParam().sector) * 512, 512);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), s.Prog().Editor().page.begin()));
    // Wrapping is ordinary movement, so going past either end must not beep.
    EXPECT_EQ(Beeps(s), 0);
}

// The image has its boot sector at 0, the FATs in 1 to 18, the root in 19 to 32 and data from 33.
// PgUp and PgDn move 100 sectors and the step buttons 10. A jump past an end lands on the opposite
// end and doesn't carry the remainder over: 2830 + 100 = 2930 gives 0, not 50, and 30 - 100 gives
// 2879.
INSTANTIATE_TEST_SUITE_P(
    Floppy, SectorWalk,
    ::testing::Values(
        Walk{"FirstFatSector", "key Down\n", 1, "(FAT)"}, Walk{"LastFatSector", Goto("18"), 18, "(FAT)"},
        Walk{"FirstRootSector", Goto("18") + "key Down\n", 19, "(Root)"}, Walk{"LastRootSector", Goto("$20"), 32, "(Root)"},
        Walk{"FirstDataSector", Goto("32") + "key Down\n", 33, "(Data)"},
        Walk{"BackIntoTheRoot", Goto("33") + "key Up\n", 32, "(Root)"},
        Walk{"UpFromZeroWraps", "key Up\n", kFloppySectors - 1, "(Data)"},
        Walk{"DownFromTheLastWraps", "key End\nkey Down\n", 0, "(Boot)"}, Walk{"End", "key End\n", kFloppySectors - 1, "(Data)"},
        Walk{"Home", "key End\nkey Home\n", 0, "(Boot)"}, Walk{"PageDown", "key PgDn\n", 100, "(Data)"},
        Walk{"PageDownPastTheEndGoesToZero", Goto("2830") + "key PgDn\n", 0, "(Boot)"},
        Walk{"PageUpFrom30GoesToTheLast", Goto("30") + "key PgUp\n", kFloppySectors - 1, "(Data)"},
        Walk{"StepDownButton", "click 628 300\n", 10, "(FAT)"},
        Walk{"StepUpButtonWraps", Goto("5") + "click 628 100\n", kFloppySectors - 1, "(Data)"},
        Walk{"RowButtons", "click 628 398\nclick 628 398\nclick 628 44\n", 1, "(FAT)"},
        Walk{"GotoHex", Goto("$1F"), 31, "(Root)"}, Walk{"GotoTheLastSector", Goto("2879"), kFloppySectors - 1, "(Data)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SectorEditor, GotoOutOfRangeOrEmptyRereadsTheSector) {
    // A changed byte on sector 19, then Goto (discarding the edit) with a refused or empty answer:
    // the sector is read again and the edit is gone; only the refused one is told.
    const std::string edit = "click 84 33\ntype $99\nkey Enter\n";
    // Sectors count from 0, so 2880, the size of the floppy, is the first number refused; the
    // table above shows 2879 accepted.
    const std::string outOfRange = R"(alert 3 1 "Ravelton v2.7||Out of Range ..." "Abort" -> 1)";
    struct Case {
        std::string answer;
        bool refused;
    } cases[] = {{"type 2880\nkey Enter\nkey Enter\n", true}, {"key Enter\n", false}};
    // The refused answer runs first, so the second pass also relies on Run starting a new trace:
    // an alert left from the first would break its expectation that none is there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Key y agrees to lose the edit before the sector is asked for. In the refused case the
        // second Enter closes the alert.
        EXPECT_EQ(s.Run(kOpenA + Goto("19") + edit + "key g\nkey y\n" + c.answer), 3);
        EXPECT_TRUE(s.TraceHas(R"(alert 2 1 "Ravelton v2.7||DATA has been modified!|Continue anyways?" "_Yes|_No" -> 1)"));
        EXPECT_EQ(s.TraceHas(outOfRange), c.refused);
        EXPECT_EQ(s.Prog().Disk().currentSector, 19);
        // The edit had put 99h into this byte, so a match with the image shows that the sector was
        // read again and not just left on the screen.
        EXPECT_EQ(s.Prog().Editor().page[0], ReadAt(floppy, 19 * 512, 1)[0]);
        EXPECT_FALSE(s.Prog().Editor().modifiedFlag);
    }
}

TEST_F(SectorEditor, WriteReachesTheImageAndNothingElse) {
    // Taken before the run, as the reference for the comparison of the whole image below.
    Bytes before = ReadFile(floppy);
    // Byte 0 of sector 100 (a free data sector) becomes 5Ah; Write, Cont.
    EXPECT_EQ(s.Run(kOpenA + Goto("100") + "click 84 33\ntype $5A\nkey Enter\nkey w\nkey c\n"), 3);
    EXPECT_TRUE(
        s.TraceHas(R"(alert 3 1 "Ravelton v2.7||Write Sector 100 ... |Be Careful! This is permanent." "_Cont|_Abort" -> 1)"));
    EXPECT_FALSE(s.Prog().Editor().modifiedFlag);
    Bytes after = ReadFile(floppy);
    // Has to be an ASSERT: with a shorter image the indexing at 100 * 512 = 51200 below could run
    // past the end.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[100 * 512], 0x5A);
    // With the one intended change undone, a plain comparison of both images covers the other
    // bytes.
    after[100 * 512] = before[100 * 512];
    EXPECT_TRUE(after == before) << "a byte outside the written one changed";
    // Sector 100 belongs to no file, so the file system must still check as sound after the write.
    EXPECT_TRUE(FsckClean(floppy));
}

TEST_F(SectorEditor, WriteRefusalsAndAbort) {
    Bytes before = ReadFile(floppy);
    // The first w comes before any edit and is refused, and Enter closes that alert. The edit
    // follows, and the second w is answered with Abort, the alert's button 2.
    EXPECT_EQ(s.Run(kOpenA + "key w\nkey Enter\nclick 84 33\ntype $5A\nkey Enter\nkey w\nkey a\n"), 3);
    EXPECT_TRUE(s.TraceHas(R"(alert 3 1 "Ravelton v2.7||No modification made!" "_Abort" -> 1)"));
    EXPECT_TRUE(
        s.TraceHas(R"(alert 3 1 "Ravelton v2.7||Write Sector 0 ... |Be Careful! This is permanent." "_Cont|_Abort" -> 2)"));
    EXPECT_EQ(Beeps(s), 2);  // the refusal and the abort
    // Abort drops the write but not the edit: the page keeps 5Ah and stays marked as modified,
    // while the image is unchanged.
    EXPECT_TRUE(s.Prog().Editor().modifiedFlag);
    EXPECT_EQ(s.Prog().Editor().page[0], 0x5A);
    EXPECT_TRUE(ReadFile(floppy) == before);
}

TEST_F(SectorEditor, PrintsTheSectorWithItsRegion) {
    EXPECT_EQ(s.Run(kOpenA + Goto("19") + "key p\n"), 3);
    // The printer's output is a file in the scenario's host directory.
    std::string printed = ReadText(s.HostDirectory() + "/LPT1.PRN");
    // The spaces after the region are part of the printed heading, as they are in the status line.
    EXPECT_NE(printed.find("Drive A/Sector #19 (Root)    "), std::string::npos);
    EXPECT_NE(printed.find("000001F0 "), std::string::npos);
}

TEST_F(SectorEditor, OffsetsStartAtZeroAfterAnotherEditorMoved) {
    // The memory editor leaves its page at 1024; the sector dump still counts within the sector.
    EXPECT_EQ(s.Run("click 600 400\nkey m\nkey PgDn\nkey PgDn\nkey Esc\nkey a\ntype a\nkey c\nkey p\n"), 3);
    EXPECT_EQ(s.Prog().Editor().pageOffset, 0);
    EXPECT_TRUE(s.TextTopIs(8, 42, "00000000", kRed, kLightGrey, 12));
    EXPECT_TRUE(s.TextTopIs(8, 42 + 12 * 31, "000001F0", kRed, kLightGrey, 12));
    std::string printed = ReadText(s.HostDirectory() + "/LPT1.PRN");
    EXPECT_NE(printed.find("000001F0 "), std::string::npos);
    // 5F0h is 1F0h plus the 1024 (400h) at which the memory editor stopped: the last row's offset
    // if that position leaked into the sector dump.
    EXPECT_EQ(printed.find("000005F0 "), std::string::npos);
}

TEST_F(SectorEditor, CloseReturnsToTheMenu) {
    // q means quit at the menu bar, so code 0 shows that Esc gave control back to the main loop.
    EXPECT_EQ(s.Run(kOpenA + "key Esc\nkey q\n"), 0);
    // Samples one column from top to bottom of the editor's area, 23 points in all; the bare
    // desktop is black, so leftovers of the window on that column show up.
    for (int y = 30; y <= 470; y += 20) EXPECT_EQ(s.Pixel(300, y), kBlack) << y;
}

TEST_F(SectorEditor, TheDiskQuestion) {
    struct Case {
        const char* name;
        const char* answer;
        // Esc counts as Cont here: Abort is the one answer that keeps the editor closed.
        bool opened;
    } cases[] = {{"Cont", "key c\n", true}, {"Esc", "key Esc\n", true}, {"Abort", "key a\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.Run(std::string("click 600 400\nkey a\ntype a\n") + c.answer), 3);
        EXPECT_EQ(TitleShown(s), c.opened);
        if (!c.opened) {
            for (int y = 30; y <= 470; y += 20) EXPECT_EQ(s.Pixel(300, y), kBlack) << y;
        }
    }
}

TEST_F(SectorEditor, NoDrivePickedReturnsToTheMenu) {
    // Esc leaves the drive picker itself, before a drive is known, so the question about inserting
    // a disk must not come up.
    EXPECT_EQ(s.Run("click 600 400\nkey a\nkey Esc\nkey q\n"), 0);
    EXPECT_FALSE(s.TraceHas(R"(alert 2 1 "Ravelton v2.7||Insert a disk in Drive A!" "_Cont|_Abort" -> 1)"));
}

// The failures of the list: each shows its alert, and the editor is left as the rules say.
TEST(SectorEditorFailures, ShowTheirTexts) {
    ImageDirectory dir;
    std::string floppy = dir.MakeFloppy("a.img");
    // A boot sector that claims 3000 sectors on an image of 2880.
    std::string longer = dir.MakeFloppy("long.img");
    // Offset 19 of a FAT boot sector holds the 16-bit total of sectors, low byte first. With 3000
    // there, End goes to sector 2999, which the image of 2880 doesn't have, and the read fails.
    Bytes total(2);
    PutLe(total, 0, 3000, 2);
    WriteAt(longer, 19, total);
    // Both the read-only case and its check use this image, so a write that got through despite
    // the protection would show as a difference.
    Bytes readOnlyBefore = ReadFile(floppy);

    struct Case {
        const char* name;
        platform::DriveConfig drive;
        // What follows the choice of drive D. The empty removable drive is the one that is asked
        // for a disk, so its script alone begins with key c; the Enter at the end of each closes
        // the failure alert.
        std::string script;
        std::string alert;
        // A failed read closes the editor, even one that comes after it had opened, as in
        // PastTheEnd. A failed write leaves it open with the edit.
        bool editorOpen;
    } cases[] = {
        {"EmptyDrive", platform::DriveConfig{platform::DriveConfig::Kind::EmptyRemovable, "", true}, "key c\nkey Enter\n",
         R"(alert 3 1 "Ravelton v2.7||Attachment failed to respond!|Drive not ready!" "OK!" -> 1)", false},
        {"HostDirectory", platform::DriveConfig{platform::DriveConfig::Kind::HostDirectory, dir.Path(""), false}, "key Enter\n",
         R"(alert 3 1 "Ravelton v2.7||Bad command!|Unknown unit!" "OK!" -> 1)", false},
        {"PastTheEnd", ImageDrive(longer), "key End\nkey Enter\n",
         R"(alert 3 1 "Ravelton v2.7||Requested sector not found!|Sector not found!" "OK!" -> 1)", false},
        {"ReadOnly", ImageDrive(floppy, 0, true), "click 84 33\ntype $5A\nkey Enter\nkey w\nkey Enter\n",
         R"(alert 3 1 "Ravelton v2.7||Write-protect fault!|Write-protect error!" "OK!" -> 1)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scenario for each case, since each attaches a different drive as D.
        Scenario s;
        s.config.Drive('D') = c.drive;
        EXPECT_EQ(s.Run("click 600 400\nkey a\ntype d\n" + c.script), 3);
        EXPECT_TRUE(s.TraceHas(c.alert));
        EXPECT_EQ(TitleShown(s), c.editorOpen);
        if (!c.editorOpen) {
            for (int y = 30; y <= 470; y += 20) EXPECT_EQ(s.Pixel(300, y), kBlack) << y;
        }
        if (c.editorOpen) {
            // Refused before any question promises a permanent write; the edit stays, unwritten.
            for (const std::string& line : s.Trace()) EXPECT_EQ(line.find("This is permanent."), std::string::npos) << line;
            EXPECT_EQ(s.Prog().Editor().page[0], 0x5A);
            EXPECT_TRUE(s.Prog().Editor().modifiedFlag);
            EXPECT_TRUE(ReadFile(floppy) == readOnlyBefore);
        }
    }
}

TEST(VolumeLayout, OddBootSectorsGiveSaneRegions) {
    // With the 16-bit total left unset, the 32-bit one counts. FAT and root sizes of 0 make those
    // regions empty, so the label goes from Boot at sector 31 straight to Data at 32.
    BootParameters fat32;  // no FAT or root sizes in the 16-bit fields
    fat32.reservedSectors = 32;
    fat32.fats = 2;
    fat32.totalSectors32 = 8388608;
    VolumeLayout a(fat32);
    EXPECT_EQ(a.totalSectors, 8388608);
    EXPECT_EQ(a.RegionLabel(31), "(Boot)");
    EXPECT_EQ(a.RegionLabel(32), "(Data)");

    BootParameters huge;  // fields at their limits: nothing wraps negative
    huge.reservedSectors = 0xFFFF;
    huge.fats = 0xFF;
    huge.sectorsPerFat = 0xFFFF;
    huge.rootEntries = 0xFFFF;
    huge.totalSectors32 = 0xFFFFFFFF;
    VolumeLayout b(huge);
    // Sector numbers are signed 32-bit, so a larger total is cut to 7FFFFFFFh, and the last sector
    // is 7FFFFFFEh.
    EXPECT_EQ(b.totalSectors, 0x7FFFFFFF);
    // 65535 reserved sectors and 255 FATs of 65535 give 256 * 65535 = 16776960, well within 32
    // bits.
    EXPECT_EQ(b.rootStart, 0xFFFF + 0xFF * 0xFFFF);
    // A sector holds 16 root entries of 32 bytes; 65535 / 16 is rounded down to 4095 = FFFh.
    EXPECT_EQ(b.dataStart, b.rootStart + 0xFFF);
    EXPECT_EQ(b.RegionLabel(0x7FFFFFFE), "(Data)");

    BootParameters unsignedTotal;
    // Above 32767, so reading the field as a signed 16-bit number would give 50000 - 65536 =
    // -15536.
    unsignedTotal.totalSectors16 = 50000;
    EXPECT_EQ(VolumeLayout(unsignedTotal).totalSectors, 50000);
}

TEST(SectorEditorZeroTotal, StaysOnSectorZero) {
    ImageDirectory dir;
    std::string image = dir.Path("zero.img");
    // 64 sectors of zeros, so the boot sector gives a total of 0 although the image has sectors to
    // read.
    WriteFile(image, Bytes(64 * 512));
    Scenario s;
    s.config.Drive('D') = ImageDrive(image);
    // Down, PgUp and End have nowhere to go. With a total of 0 no sector is in range, so even Goto
    // 0 is refused, and the last Enter closes that alert.
    EXPECT_EQ(s.Run("click 600 400\nkey a\ntype d\nkey Down\nkey PgUp\nkey End\n" + Goto("0") + "key Enter\n"), 3);
    EXPECT_EQ(s.Prog().Disk().currentSector, 0);
    EXPECT_TRUE(s.TraceHas(R"(alert 3 1 "Ravelton v2.7||Out of Range ..." "Abort" -> 1)"));
    EXPECT_TRUE(TitleShown(s));
}

// A: and B: get the classic registers; C: and up the request packet, however small the volume.
TEST(SectorAccess, RegisterFormByDriveLetter) {
    ImageDirectory dir;
    std::string floppy = dir.MakeFloppy("a.img");
    Scenario s;
    // The same image is both A and D, so both ways of reading must bring the same bytes for sector
    // 19.
    s.config.Drive('A') = ImageDrive(floppy, 0, false, true);
    s.config.Drive('D') = ImageDrive(floppy);
    EXPECT_EQ(s.Run("wait 1\n",
                    [&](Program& p) {
                        // Reads the 10 bytes of the request packet from emulated memory, at the
                        // real-mode address: data segment times 16 plus offset.
                        auto packet = [&] {
                            Bytes bytes;
                            std::uint32_t at = (std::uint32_t{p.Pc().Image().dataSegment} << 4) + data::kSectorRequest;
                            for (std::uint32_t i = 0; i < 10; ++i) bytes.push_back(p.Pc().ReadMemory(at + i));
                            return bytes;
                        };
                        Bytes sector19 = ReadAt(floppy, 19 * 512, 512);
                        p.Disk().currentSector = 19;
                        p.Disk().currentDrive = 1;
                        ReadSector(p);
                        EXPECT_FALSE(p.Regs().carry());
                        // In the classic form CX holds the number of sectors, here 1. The packet
                        // checked below must stay all zeros, which shows it wasn't used for A.
                        EXPECT_EQ(p.Regs().cx(), 1);
                        EXPECT_TRUE(std::equal(sector19.begin(), sector19.end(), p.Editor().page.begin()));
                        EXPECT_EQ(packet(), Bytes(10, 0));

                        // Cleared so that the bytes left by the first read can't pass for the
                        // result of the second.
                        p.Editor().page.fill(0);
                        p.Disk().currentDrive = 4;
                        ReadSector(p);
                        EXPECT_FALSE(p.Regs().carry());
                        EXPECT_TRUE(std::equal(sector19.begin(), sector19.end(), p.Editor().page.begin()));
                        std::uint16_t segment = p.Pc().Image().dataSegment;
                        // The packet, low bytes first: the sector as 32 bits (19), the count as 16
                        // bits (1), then the offset and segment of the buffer.
                        EXPECT_EQ(packet(),
                                  (Bytes{19, 0, 0, 0, 1, 0, data::kSectorBuffer & 0xFF, data::kSectorBuffer >> 8,
                                         static_cast<std::uint8_t>(segment & 0xFF), static_cast<std::uint8_t>(segment >> 8)}));
                    }),
              0);
}

// Random boot sectors: the regions stay in order, and the sanitizers of the debug build see
// that nothing overflows.
TEST(VolumeLayout, RandomBootSectorsKeepTheRegionsInOrderUnderTheSanitizers) {
    // A fixed seed gives the same sectors on every run, so a failure can be repeated from the
    // number in the trace.
    std::mt19937 random(1995);
    for (int n = 0; n < 20000; ++n) {
        SCOPED_TRACE("sector " + std::to_string(n));
        std::array<std::uint8_t, 512> sector{};
        for (auto& b : sector) b = static_cast<std::uint8_t>(random());
        BootParameters boot = ReadBootParameters(sector);
        VolumeLayout layout(boot);
        EXPECT_GE(layout.totalSectors, 0);
        // Regions may be empty but never overlap: each start is at or after the one before it.
        EXPECT_LE(layout.reservedSectors, layout.rootStart);
        EXPECT_LE(layout.rootStart, layout.dataStart);
        // The drive information must have its 12 rows whatever the boot sector holds.
        EXPECT_EQ(DriveInfoRows(boot, "nonremoveable").size(), 12u);
    }
}

// The editor on random boot sectors of a small image: it browses, or reports a failed read
// and ends, but never hangs, nor, as the sanitizers of the debug build see, goes astray.
TEST(SectorEditorRandomBootSector, BrowsesOrReportsUnderTheSanitizers) {
    ImageDirectory dir;
    std::mt19937 random(42);
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE("sector " + std::to_string(n));
        Bytes image(200 * 512);
        for (std::size_t i = 0; i < 512; ++i) image[i] = static_cast<std::uint8_t>(random());
        // Clears the place of the 55h AAh signature, so the random bytes can't happen to form one.
        image[510] = image[511] = 0;
        std::string path = dir.Path("r" + std::to_string(n) + ".img");
        WriteFile(path, image);
        Scenario s;
        s.config.Drive('D') = ImageDrive(path);
        // The path depends on the random total: where a read fails, an Enter closes the alert;
        // where it succeeds, the same keys go to the editor. Both ends are accepted: 0 if q
        // reached the menu, 3 if the script ended first.
        int code = s.Run("click 600 400\nkey a\ntype d\nkey End\nkey Enter\nkey Home\nkey PgUp\nkey Enter\nkey Esc\nkey q\n");
        EXPECT_TRUE(code == 0 || code == 3) << code;
    }
}

}  // namespace
}  // namespace ravelton::testing
