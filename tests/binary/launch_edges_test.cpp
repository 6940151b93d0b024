// The launcher at the edges of what it takes: the largest floppy there is, two plain files in
// two directories, and a journal limit past what 32 bits of bytes hold.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "platform/frontend/launcher/options.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"
#include "tests/support/child_process.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

namespace fs = std::filesystem;
using platform::DriveConfig;

// A 2.88M image as mkfs.fat makes it by its size alone is a floppy: it goes to A:, removable, and
// Info, Drive shows the geometry of its boot sector, 36 sectors a track on 2 heads.
TEST(LaunchEdges, A288MFloppyImageIsDriveAWithItsGeometry) {
    ImageDirectory dir;
    ASSERT_TRUE(Shell("cd " + Quoted(dir.Path("")) + " && mkfs.fat -C x.img 2880 >/dev/null"));
    auto outcome = platform::ParseOptions({dir.Path("x.img")}, dir.Path(""));
    ASSERT_TRUE(outcome.options) << outcome.message;
    const DriveConfig& a = outcome.options->machine.Drive('A');
    EXPECT_EQ(a.kind, DriveConfig::Kind::Image);
    EXPECT_EQ(a.hostPath, dir.Path("x.img"));
    EXPECT_TRUE(a.removable);
    EXPECT_EQ(outcome.options->machine.Drive('C').kind, DriveConfig::Kind::HostDirectory) << "C: stays the start directory";

    Scenario s;
    s.config.Drive('A') = a;
    EXPECT_EQ(s.Run("click 600 400\nkey d\ntype a\nkey c\n"), 3);
    const char* rows[][2] = {{"Bytes per Sector:", "512"},  {"Total Sectors:", "5760"},
                             {"Sectors per Track:", "36"},  {"Heads:", "2"},
                             {"Media Type:", "removeable"}, {"Space Available:", "2880K (2949120)"}};
    const int at[] = {0, 1, 5, 8, 10, 11};  // each row's place on the screen
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string value = rows[i][1];
        const int y = 64 + 16 * at[i];
        EXPECT_TRUE(s.TextIs(224, y, value, kYellow, kBlack)) << rows[i][0] << " " << value;
        EXPECT_TRUE(s.TextIs(224 + 8 * static_cast<int>(value.size()), y, " ", kBlack, kBlack)) << rows[i][0];
    }
}

// Two plain files of two directories: each directory is a drive, and the run starts on the
// first file's, with that file open in the file editor. The built program writes byte 35 of
// the page it opened.
TEST(LaunchEdges, TwoPlainFilesStartInTheFirstOnesDirectoryWithItOpen) {
    ImageDirectory dir;
    fs::create_directories(dir.Path("one"));
    fs::create_directories(dir.Path("two"));
    const Bytes text(3000, 't');
    for (const char* file : {"one/first.txt", "two/second.txt"}) WriteFile(dir.Path(file), text);
    struct Case {
        const char* first;
        const char* second;
        const char* firstDirectory;
        const char* dosName;
    } cases[] = {{"one/first.txt", "two/second.txt", "one", "FIRST.TXT"},
                 {"two/second.txt", "one/first.txt", "two", "SECOND.TXT"}};
    const std::string script = "click 600 400\nclick 156 57\ntype $AB\nkey Enter\nkey w\nkey c\n";
    WriteFile(dir.Path("s.script"), Bytes(script.begin(), script.end()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        auto outcome = platform::ParseOptions({dir.Path(c.first), dir.Path(c.second)}, dir.Path(""));
        ASSERT_TRUE(outcome.options) << outcome.message;
        const platform::MachineConfig& m = outcome.options->machine;
        EXPECT_EQ(m.startDrive, 'C');
        EXPECT_EQ(m.startFile, c.dosName);
        EXPECT_EQ(m.Drive('C').hostPath, dir.Path(c.firstDirectory));
        EXPECT_EQ(m.Drive('D').kind, DriveConfig::Kind::HostDirectory);
        EXPECT_EQ(m.Drive('E').kind, DriveConfig::Kind::None);

        for (const char* file : {"one/first.txt", "two/second.txt"}) WriteFile(dir.Path(file), text);
        Finished run = RunToEnd({RAVELTON_BINARY, "--headless", "--script", dir.Path("s.script"), "--journal",
                                 dir.Path("journal"), dir.Path(c.first), dir.Path(c.second)},
                                {{}, "/dev/null", dir.Path("err.txt")});
        EXPECT_EQ(run.exitCode, 3) << ReadText(dir.Path("err.txt"));
        Bytes written = text;
        written[35] = 0xAB;
        EXPECT_TRUE(ReadFile(dir.Path(c.first)) == written) << "the first file was opened and written";
        EXPECT_TRUE(ReadFile(dir.Path(c.second)) == text) << "the second is left alone";
    }
}

// The journal's limit is in megabytes up to a terabyte, kept in 64 bits of bytes: 4096 and more
// are taken as given, not wrapped past 2^32 bytes (nor past 2^32 megabytes).
TEST(LaunchEdges, AJournalLimitOf4096MegabytesAndMoreIsTakenAsGiven) {
    const struct {
        const char* value;
        std::uint64_t megabytes;  // 0: refused
    } cases[] = {
        {"4095", 4095},    {"4096", 4096},       {"4097", 4097},
        {"8192", 8192},    {"1048576", 1048576}, {"1048577", 0},
        {"4294967296", 0}, {"4294967297", 0},    {"18446744073709551617", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto outcome =
            platform::ParseOptions({"--headless", "--script", "s", "--journal", "/j/journal", "--journal-limit", c.value}, "/");
        if (c.megabytes == 0) {
            EXPECT_FALSE(outcome.options);
            EXPECT_EQ(outcome.exitCode, 2);
            EXPECT_EQ(outcome.message,
                      std::string("ravelton: --journal-limit: expected a number from 1 to 1048576, got '") + c.value + "'");
            continue;
        }
        ASSERT_TRUE(outcome.options) << outcome.message;
        EXPECT_EQ(outcome.options->machine.journal.limitBytes, c.megabytes << 20);
    }

    // The built program under a limit of 4096: two writes are both kept (a limit wrapped to
    // nothing would drop the first at the second).
    ImageDirectory dir;
    std::string image = dir.MakeFloppy("a.img");
    std::string script = "click 600 400\nkey a\ntype a\nkey c\n";
    for (int sector : {1, 19})
        script += "key g\ntype " + std::to_string(sector) + "\nkey Enter\nclick 84 35\ntype 66\nkey Enter\nkey w\nkey c\n";
    WriteFile(dir.Path("s.script"), Bytes(script.begin(), script.end()));
    const std::string journal = dir.Path("journal");
    Finished edit = RunToEnd({RAVELTON_BINARY, "--headless", "--script", dir.Path("s.script"), "--journal", journal,
                              "--journal-limit", "4096", "--drive", "A:=" + image},
                             {{}, "/dev/null", dir.Path("err.txt")});
    EXPECT_EQ(edit.exitCode, 3) << ReadText(dir.Path("err.txt"));
    Finished history = RunToEnd({RAVELTON_BINARY, "--history", "--journal", journal, "--journal-limit", "4096"}, {});
    EXPECT_EQ(history.exitCode, 0);
    EXPECT_EQ(std::count(history.output.begin(), history.output.end(), '\n'), 2) << history.output;
    EXPECT_EQ(history.output.rfind("#2  ", 0), 0u) << history.output;
}

}  // namespace
}  // namespace ravelton::testing
