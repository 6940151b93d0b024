// The file editor over host files: paging, the short last page, Write in place and every failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/program.h"
#include "editors/file_editor.h"
#include "files/file_chooser.h"
#include "platform/screen/screen_layer.h"
#include "tests/fixtures/scenario.h"
#include "ui/colours.h"
#include "ui/numbers.h"

namespace ravelton::testing {
namespace {

// Byte i of a test file is i * 7 + 3, so every offset shows which byte it is.
std::string Pattern(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int Beeps(const Scenario& s) {
    auto trace = s.Trace();
    return static_cast<int>(std::count(trace.begin(), trace.end(), "beep"));
}

// The menu's key F opens the chooser; the only file is on row 0.
constexpr const char* kOpen = "click 600 400\nkey f\nkey Enter\n";

std::string Goto(const std::string& at) { return "key g\ntype " + at + "\nkey Enter\n"; }

TEST(FileEditor, ShowsTheFileWithItsLengthAndOffsets) {
    Scenario s;
    WriteFile(s.HostDirectory() + "/data.bin", Pattern(1000));
    EXPECT_EQ(s.Run(kOpen), 3);
    EXPECT_TRUE(s.TextIs(132, 18, "File Editor", kYellow, kBlack));
    EXPECT_TRUE(s.TextIs(484 - 4 * 21, 18, "data.bin (1000 bytes)", kYellow, kBlack));
    EXPECT_TRUE(s.TextTopIs(8, 42, "00000000", kRed, kLightGrey, 12));
    EXPECT_TRUE(s.TextTopIs(80, 42, "03", kBlack, kLightGrey, 12));
    EXPECT_EQ(s.Prog().Editor().validCount, 512);
    EXPECT_EQ(s.Prog().Editor().page[511], static_cast<std::uint8_t>(511 * 7 + 3));
}

struct Paging {
    const char* name;
    std::size_t length;
    std::string keys;
    std::int32_t offset, validCount;
    int beeps;
};

class FilePaging : public ::testing::TestWithParam<Paging> {};

TEST_P(FilePaging, MovesAndClampsToTheLastPage) {
    Scenario s;
    WriteFile(s.HostDirectory() + "/f.bin", Pattern(GetParam().length));
    EXPECT_EQ(s.Run(kOpen + GetParam().keys), 3);
    const EditBuffer& b = s.Prog().Editor();
    EXPECT_EQ(b.pageOffset, GetParam().offset);
    EXPECT_EQ(b.validCount, GetParam().validCount);
    EXPECT_EQ(Beeps(s), GetParam().beeps);
    std::string expected =
        Pattern(GetParam().length).substr(static_cast<std::size_t>(b.pageOffset), static_cast<std::size_t>(b.validCount));
    expected.resize(512, '\0');
    EXPECT_EQ(std::string(b.page.begin(), b.page.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilePaging,
    ::testing::Values(Paging{"Small", 100, "", 0, 100, 0}, Paging{"SmallRowDownBeeps", 100, "key Down\n", 0, 100, 1},
                      Paging{"PageDownToTheShortLastPage", 1000, "key PgDn\n", 496, 504, 1},
                      Paging{"PageDownAgain", 1000, "key PgDn\nkey PgDn\n", 496, 504, 2},
                      Paging{"EndWithoutBeep", 1000, "key End\n", 496, 504, 0}, Paging{"RowDown", 1000, "key Down\n", 16, 512, 0},
                      Paging{"HomeFromTheEnd", 1000, "key End\nkey Home\n", 0, 512, 0},
                      Paging{"PageUpAtZero", 1000, "key PgUp\n", 0, 512, 1},
                      Paging{"ExactPages", 1024, "key End\nkey Down\n", 512, 512, 1},
                      Paging{"OnePageFile", 512, "key End\n", 0, 512, 0}, Paging{"JustOverAPage", 520, "key Down\n", 16, 504, 1},
                      Paging{"StepButtons", 5000, "click 628 300\nclick 628 300\nclick 628 100\n", 256, 512, 0},
                      Paging{"GotoZero", 1000, "key End\n" + Goto("0"), 0, 512, 0},
                      Paging{"GotoRoundsDown", 5000, Goto("$123"), 0x120, 512, 0},
                      Paging{"GotoTheLastByte", 1000, Goto("999"), 496, 504, 0},
                      Paging{"GotoTheLengthIsRefused", 1000, "key Down\n" + Goto("1000") + "key Enter\n", 16, 512, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileEditor, WritesTheChangedByteInPlace) {
    Scenario s;
    std::string path = s.HostDirectory() + "/data.bin";
    WriteFile(path, Pattern(3000));
    // Row 2, column 3 of the page at 512: byte 512 + 35, set to $AB; then Write, Cont.
    EXPECT_EQ(s.Run(std::string(kOpen) + "key PgDn\nclick 156 57\ntype $AB\nkey Enter\nkey w\nkey c\n"), 3);
    std::string expected = Pattern(3000);
    expected[512 + 35] = static_cast<char>(0xAB);
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_FALSE(s.Prog().Editor().modifiedFlag);
    EXPECT_TRUE(s.TraceHas(R"(alert 3 1 "Ravelton v2.7||Write File ... |Be Careful! This is permanent." "_Cont|_Abort" -> 1)"));
}

TEST(FileEditor, WalksInByMousePicksEditsAndWrites) {
    Scenario s;
    std::filesystem::create_directories(s.HostDirectory() + "/TOOLS");
    WriteFile(s.HostDirectory() + "/top.txt", Pattern(40));
    std::string path = s.HostDirectory() + "/TOOLS/Tool Data.bin";
    WriteFile(path, Pattern(700));
    // TOOLS on row 0, then its row 1 (below ".."): the alias of the long host name.
    EXPECT_EQ(s.Run("click 600 400\nkey f\nclick 50 60\nclick 50 76\nclick 108 45\ntype 255\nkey Enter\nkey w\nkey c\n"), 3);
    EXPECT_EQ(s.Prog().Chooser().chosenName, "toolda~1.bin");
    EXPECT_EQ(s.Prog().Chooser().currentPath, "C:\\TOOLS\\");
    std::string expected = Pattern(700);
    expected[17] = static_cast<char>(0xFF);
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(ReadFile(s.HostDirectory() + "/top.txt"), Pattern(40));
}

TEST(FileEditor, TheShortLastPageWritesOnlyTheFileBytes) {
    Scenario s;
    std::string path = s.HostDirectory() + "/data.bin";
    WriteFile(path, Pattern(1000));
    // On the last page (496..999, then 8 zero bytes): byte 0 by character, and the last zero byte.
    EXPECT_EQ(s.Run(std::string(kOpen) + "key End\nclick 474 35\ntype Q\nkey Enter\nclick 440 400\ntype 1\nkey Enter\n" +
                    "key w\nkey c\n"),
              3);
    EXPECT_EQ(s.Prog().Editor().page[511], 1) << "shown on the page";
    std::string expected = Pattern(1000);
    expected[496] = 'Q';
    EXPECT_EQ(ReadFile(path), expected) << "the same length, the zero byte not written";
}

// The file changes length from outside while a page is shown. Print hands the job to a command
// that changes the file, so the change falls between the edit and the Write, as a user's would.
struct OutsideChange {
    const char* name;
    std::string page;     // keys to the page, before the edit of its byte 35
    std::string command;  // run on the file (its path is "$1") while the page is shown
    std::size_t written;  // the offset of the edited byte in the file afterwards; 0: nothing written
    std::size_t length;   // the file's length afterwards
};

void PrintTo(const OutsideChange& c, std::ostream* out) { *out << c.name; }

class FileChangedFromOutside : public ::testing::TestWithParam<OutsideChange> {};

TEST_P(FileChangedFromOutside, WriteNeverChangesTheLength) {
    const OutsideChange& c = GetParam();
    Scenario s;
    std::string path = s.HostDirectory() + "/g.bin";
    WriteFile(path, Pattern(5000));
    s.config.printers[0] = {
        platform::PrinterConfig::Kind::Command, "", {"sh", "-c", "cat >/dev/null; " + c.command, "sh", path}, {}};
    EXPECT_EQ(s.Run(std::string(kOpen) + c.page + "click 156 57\ntype $AB\nkey Enter\nkey p\nkey w\nkey c\nkey Enter\n"), 3);
    ASSERT_TRUE(s.TraceHas("print LPT1 2494")) << "the change from outside was made";
    std::string expected = Pattern(5000);
    expected.resize(c.length, 'x');
    if (c.written) expected[c.written] = static_cast<char>(0xAB);
    std::string after = ReadFile(path);
    EXPECT_EQ(after.size(), c.length);
    EXPECT_TRUE(after == expected) << "only the page's bytes are replaced";
    EXPECT_EQ(s.TraceHas(R"(alert 3 1 "Ravelton v2.7||Error #5|Access denied" "_OK!" -> 1)"), c.written == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileChangedFromOutside,
    ::testing::Values(OutsideChange{"ShrunkBelowThePage", "key End\n", "truncate -s 100 \"$1\"", 0, 100},
                      OutsideChange{"ShrunkByOneByteOfThePage", "key End\n", "truncate -s 4999 \"$1\"", 0, 4999},
                      OutsideChange{"ShrunkBehindThePage", "", "truncate -s 1000 \"$1\"", 35, 1000},
                      OutsideChange{"Grown", "key End\n", "printf %1000s | tr ' ' x >> \"$1\"", 4496 + 35, 6000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileEditor, AbortedWriteKeepsTheEditsAndLeavesTheFile) {
    Scenario s;
    std::string path = s.HostDirectory() + "/data.bin";
    WriteFile(path, Pattern(600));
    EXPECT_EQ(s.Run(std::string(kOpen) + "click 84 35\ntype 0\nkey Enter\nkey w\nkey Right\nkey Enter\n"), 3);
    EXPECT_EQ(ReadFile(path), Pattern(600));
    EXPECT_TRUE(s.Prog().Editor().modifiedFlag);
    EXPECT_EQ(Beeps(s), 0);
}

TEST(FileEditor, AReadOnlyFileIsRefusedAtWriteAndNoUnsavedWorkIsLeft) {
    Scenario s;
    std::string path = s.HostDirectory() + "/locked.txt";
    WriteFile(path, Pattern(100));
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(s.Run(std::string(kOpen) + "click 84 35\ntype 9\nkey Enter\nkey w\nkey c\nkey Enter\n"), 3);
    EXPECT_TRUE(s.TraceHas(R"(alert 3 1 "Ravelton v2.7||Error #5|Access denied" "_OK!" -> 1)"));
    EXPECT_EQ(ReadFile(path), Pattern(100));
    // The window stays behind the box until the next command.
    EXPECT_TRUE(s.TextIs(132, 18, "File Editor", kYellow, kBlack));
    EXPECT_FALSE(s.TextIs(10, 69, "locked  .txt      100 ", kBlack, kLightGrey));
    // Back at the menu the lost edits must not make closing the window ask about them.
    EXPECT_FALSE(s.Prog().Screen().UnsavedWork());
}

// A drive of a --read-only run: Write is refused with the drive's own error before any question
// promises a permanent write.
TEST(FileEditor, OnAReadOnlyDriveWriteIsRefusedBeforeItsQuestion) {
    Scenario s;
    std::string path = s.HostDirectory() + "/data.bin";
    WriteFile(path, Pattern(600));
    s.config.Drive('C').readOnly = true;
    EXPECT_EQ(s.Run(std::string(kOpen) + "click 84 35\ntype 9\nkey Enter\nkey w\nkey Enter\n"), 3);
    EXPECT_TRUE(s.TraceHas(R"(alert 3 1 "Ravelton v2.7||Error #19|Disk is write-protected" "_OK!" -> 1)"));
    for (const std::string& line : s.Trace()) EXPECT_EQ(line.find("This is permanent."), std::string::npos) << line;
    EXPECT_EQ(ReadFile(path), Pattern(600));
}

TEST(FileEditor, AFileDeletedBetweenChoosingAndOpening) {
    Scenario s;
    std::string path = s.HostDirectory() + "/gone.txt";
    WriteFile(path, Pattern(10));
    EXPECT_EQ(s.Run("click 600 400\nkey Enter\nkey Enter\n",
                    [&](Program& p) {
                        if (!p.StartUp()) return;
                        FileChooser(p, ChooserMode::Pick, "Edit a File").Run();
                        EXPECT_EQ(p.Chooser().chosenName, "gone.txt");
                        std::filesystem::remove(path);
                        EditChosenFile(p);
                    }),
              0);
    EXPECT_TRUE(s.TraceHas(R"(alert 3 1 "Ravelton v2.7||Error #2|File not found" "_OK!" -> 1)"));
}

TEST(FileEditor, AfterAnErrorItOpensAgainAndNoHandleIsLeft) {
    Scenario s;
    std::string path = s.HostDirectory() + "/a.txt";
    WriteFile(path, Pattern(100));
    ::chmod(path.c_str(), 0444);
    // Twenty refused writes would use up the handles if one were kept; then Info, Program works.
    std::string script = "click 600 400\n";
    for (int i = 0; i < 20; ++i) script += "key f\nkey Enter\nclick 84 35\ntype 9\nkey Enter\nkey w\nkey c\nkey Enter\n";
    ::chmod(path.c_str(), 0644);
    WriteFile(s.HostDirectory() + "/b.txt", Pattern(50));
    ::chmod(path.c_str(), 0444);
    script += "key f\nkey Down\nkey Enter\nclick 84 35\ntype 9\nkey Enter\nkey w\nkey c\n";
    EXPECT_EQ(s.Run(script), 3);
    std::string expected = Pattern(50);
    expected[0] = 9;
    EXPECT_EQ(ReadFile(s.HostDirectory() + "/b.txt"), expected);
}

// A file of zero bytes: the box shows in front of the empty window, and once answered the work
// area is cleared. No file chosen is told too.
TEST(FileEditor, ZeroBytesAndNoChoice) {
    Scenario s;
    WriteFile(s.HostDirectory() + "/empty.dat", "");
    EXPECT_EQ(s.Run(kOpen), 3);  // the script ends while the box waits
    EXPECT_TRUE(s.TextIs(132, 18, "File Editor", kYellow, kBlack));
    EXPECT_FALSE(s.TextTopIs(8, 42, "00000000", kRed, kLightGrey, 12));

    EXPECT_EQ(s.Run(std::string(kOpen) + "key Enter\n"), 3);
    EXPECT_TRUE(s.TraceHas(R"(alert 3 1 "Ravelton v2.7||File has zero bytes!" "_Abort" -> 1)"));
    EXPECT_EQ(s.Pixel(300, 200), kBlack) << "the work area is cleared";

    EXPECT_EQ(s.Run("click 600 400\nkey f\nkey Esc\nkey Enter\n"), 3);
    EXPECT_TRUE(s.TraceHas(R"(alert 3 1 "Ravelton v2.7||No file chosen!" "Abort" -> 1)"));
    EXPECT_EQ(Beeps(s), 1);
}

// Lengths and offsets are unsigned 32-bit: files up to 4 GiB - 1 (the largest a FAT volume
// holds) open, their last page reads and writes where it belongs; 4 GiB and more are refused.
TEST(FileEditor, FilesUpTo4GiBLessOneByteOpenAndWriteTheirLastPage) {
    for (off_t length : {off_t{0x80000000}, off_t{0xC0000000}, off_t{0xFFFFFFFF}}) {
        SCOPED_TRACE(length);
        Scenario s;
        std::string path = s.HostDirectory() + "/big.img";
        WriteFile(path, "");
        ASSERT_EQ(::truncate(path.c_str(), length), 0);
        // End, one step further (a beep), the first byte of the last page becomes ABh, Write.
        EXPECT_EQ(s.Run(std::string(kOpen) + "key End\nkey Down\nclick 84 35\ntype $AB\nkey Enter\nkey w\nkey c\n"), 3);
        const std::int64_t lastPage = (length - 512 + 15) / 16 * 16;
        EXPECT_EQ(s.Prog().Editor().pageOffset, lastPage);
        EXPECT_EQ(s.Prog().Editor().validCount, length - lastPage);
        EXPECT_FALSE(s.Prog().Editor().modifiedFlag);
        EXPECT_EQ(Beeps(s), 1);
        std::string status = "big.img (" + std::to_string(length) + " bytes)";
        EXPECT_TRUE(s.TextIs(484 - 4 * static_cast<int>(status.size()), 18, status, kYellow, kBlack));
        EXPECT_TRUE(s.TextTopIs(8, 42, HexText(static_cast<std::uint32_t>(lastPage), 8), kRed, kLightGrey, 12));
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_size, length);
        std::ifstream in(path, std::ios::binary);
        in.seekg(lastPage - 1);
        char around[2] = {};
        in.read(around, 2);
        EXPECT_EQ(std::string(around, 2), std::string("\0\xAB", 2));
    }
}

TEST(FileEditor, FilesOf4GiBOrMoreAreRefused) {
    for (off_t length : {off_t{0x100000000}, off_t{0x100000010}}) {
        Scenario s;
        std::string path = s.HostDirectory() + "/huge.img";
        ASSERT_EQ(::truncate((WriteFile(path, ""), path).c_str(), length), 0);
        EXPECT_EQ(s.Run(std::string(kOpen) + "key Enter\n"), 3) << length;
        EXPECT_TRUE(s.TraceHas(R"(alert 3 1 "Ravelton v2.7||Error #1000|File is 4 GB or larger, too big to edit" "_OK!" -> 1)"))
            << length;
        EXPECT_FALSE(s.TextTopIs(8, 42, "00000000", kRed, kLightGrey, 12)) << length;
    }
}

}  // namespace
}  // namespace ravelton::testing
