// --drive: what each form attaches, the refusals with their one line, and the built program
// stopping before it starts when a drive cannot be attached.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "platform/frontend/launcher/options.h"
#include "tests/fixtures/disk_images.h"

namespace ravelton::testing {
namespace {

using platform::DriveConfig;
using Kind = DriveConfig::Kind;

// Checks drive parsing at three depths: one option value given to ParseDriveOption, a whole
// argument list given to ParseOptions, and the built binary run through the shell. SetUp fills the
// fixture directory before a test body runs, and Parse turns the parser's result round, so an
// empty optional means the value was accepted. Accepted values land in the shared config, where a
// later Parse for the same letter replaces the earlier drive, and the tests read the outcome from
// there. The binary test judges by exit codes, standard error and a trace file.
class DriveOption : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(folder);
        std::ofstream(image, std::ios::binary) << std::string(4096, '\0');
        std::ofstream(comma, std::ios::binary) << std::string(4096, '\0');
        std::filesystem::create_directory(folder + "/a,b@c");
    }
    // The refusal, or nothing when the option is taken.
    std::optional<std::string> Parse(const std::string& text) {
        auto parsed = platform::ParseDriveOption(text, config);
        return parsed ? std::nullopt : std::optional<std::string>(parsed.error());
    }

    // Declared first because the path members below call dir.Path in their initializers, and
    // members are initialized in declaration order.
    ImageDirectory dir;
    // The last piece of comma's name is 'ro.img', which begins like the word ro but is not it, so
    // the parser has to compare whole words.
    std::string folder = dir.Path("dir"), image = dir.Path("disk.img"), comma = dir.Path("one,two,ro.img");
    platform::MachineConfig config;
};

TEST_F(DriveOption, EachFormAttachesWhatItNames) {
    // partition 0 stands for a value without @N. The rows share one config and set C: and D:
    // repeatedly, so the fields also show that nothing of an earlier row stays behind: C: goes
    // from a directory to an image with partition 2 and ro.
    struct Case {
        std::string text;
        char letter;
        Kind kind;
        int partition;
        bool readOnly, removable;
    } cases[] = {
        {"C:=" + folder, 'C', Kind::HostDirectory, 0, false, false},
        {"A:=" + folder, 'A', Kind::HostDirectory, 0, false, true},
        {"a:=" + image, 'A', Kind::Image, 0, false, true},
        {"C:=" + image + "@2,ro", 'C', Kind::Image, 2, true, false},
        {"D:=" + image + "@15,removable,rw", 'D', Kind::Image, 15, false, true},
        {"D:=" + image + "@1024", 'D', Kind::Image, 1024, false, false},
        {"D:=" + image + "@all,ro", 'D', Kind::Image, DriveConfig::kAllFatPartitions, true, false},
        {"D:=" + image + "@007", 'D', Kind::Image, 7, false, false},
        {"B:=" + image + ",fixed", 'B', Kind::Image, 0, false, false},
        {"E:=" + folder + ",removable", 'E', Kind::HostDirectory, 0, false, true},
        {"X:=", 'X', Kind::EmptyRemovable, 0, false, true},
        // A comma is part of the path, but for the words at its end.
        {"C:=" + comma, 'C', Kind::Image, 0, false, false},
        {"C:=" + comma + ",ro,removable", 'C', Kind::Image, 0, true, true},
        {"C:=" + comma + "@3,rw", 'C', Kind::Image, 3, false, false},
        {"C:=" + folder + "/a,b@c", 'C', Kind::HostDirectory, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto error = Parse(c.text);
        if (error) {
            ADD_FAILURE() << *error;
            continue;
        }
        // The lookup uses the capital letter, so the 'a:=' row proves that a lower-case letter
        // reaches drive A.
        const DriveConfig& d = config.Drive(c.letter);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.partition, c.partition);
        EXPECT_EQ(d.readOnly, c.readOnly);
        EXPECT_EQ(d.removable, c.removable);
        // 'X:=' names no path, and front() on an empty string is undefined.
        if (c.kind != Kind::EmptyRemovable) {
            EXPECT_EQ(d.hostPath.front(), '/');
        }
    }
}

TEST_F(DriveOption, BadValuesAreRefusedNamingThem) {
    // reason is just a part of the message, which also quotes the option value. The rows '@0' and
    // '@1025' lie right outside the allowed range, and 99999999999 does not fit in 32 bits, so it
    // must be refused with its own digits and not as some wrapped number.
    struct Case {
        std::string text;
        std::string reason;
    } cases[] = {
        {"C:=" + dir.Path("missing.img"), "missing.img': No such file or directory"},
        {"C:=" + image + ",rx", "unknown word 'rx'"},
        {"C:=" + image + ",ro,rw", "'rw' repeats or contradicts"},
        {"C:=" + image + ",fixed,fixed", "'fixed' repeats or contradicts"},
        {"C:=" + folder + "@1", "is a directory, which has no partitions"},
        {"C:=" + folder + ",ro", "ro and rw are for images and devices"},
        {"C:=" + image + "@0", "partition '0' is not a number from 1 to 1024, nor 'all'"},
        {"C:=" + image + "@x", "partition 'x' is not a number from 1 to 1024, nor 'all'"},
        {"C:=" + image + "@2,rx", "unknown word 'rx'"},
        {"C:=" + image + ",ro,rx", "unknown word 'rx'"},
        {"C:=" + image + "@1025", "partition '1025' is not a number from 1 to 1024, nor 'all'"},
        {"C:=" + image + "@99999999999", "partition '99999999999' is not a number from 1 to 1024, nor 'all'"},
        {"C:=" + folder + "@all", "is a directory, which has no partitions"},
        {"C:=/dev/null", "is not a directory, an image file or a block device"},
        {"C:=,ro", "no path before the options"},
        {"1:=" + image, "expected X:=PATH"},
        {"C=" + image, "expected X:=PATH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto error = Parse(c.text);
        if (!error) {
            ADD_FAILURE() << "accepted";
            continue;
        }
        EXPECT_NE(error->find(c.reason), std::string::npos) << *error;
        EXPECT_EQ(error->find('\n'), std::string::npos);
    }
}

// --drive reads PATH@N as the path arguments do: the file of the whole name where only it exists,
// refused where the disk before the '@' exists too.
TEST_F(DriveOption, AFileNamedWithAtNIsThatFileUnlessADiskSharesItsStem) {
    // Here both disk.img and disk.img@2 exist, which makes '@2' ambiguous; solo.img@2 below has no
    // solo.img beside it, so it can be read in one way only.
    std::ofstream(image + "@2", std::ios::binary) << std::string(4096, '\0');
    std::ofstream(dir.Path("solo.img@2"), std::ios::binary) << std::string(4096, '\0');
    ASSERT_EQ(Parse("C:=" + dir.Path("solo.img@2") + ",ro"), std::nullopt);
    EXPECT_EQ(config.Drive('C').hostPath, dir.Path("solo.img@2"));
    EXPECT_EQ(config.Drive('C').partition, 0);
    EXPECT_EQ(Parse("D:=" + image + "@2,rw"), "--drive D:=" + image + "@2,rw: ambiguous: both the file '" + image +
                                                  "@2' and partition 2 of '" + image + "' exist; rename one of them");
    // No file named disk.img@3 exists, so the suffix is a partition number. The image holds
    // nothing but zeros, so acceptance here shows that parsing does not look the partition up.
    ASSERT_EQ(Parse("D:=" + image + "@3"), std::nullopt);
    EXPECT_EQ(config.Drive('D').partition, 3);
}

// @all: one drive for each FAT partition, in table order, on the next free letters; explicit
// letters keep theirs.
TEST_F(DriveOption, AllBecomesADriveForEachFatPartition) {
    std::string gpt = dir.MakeGptDisk("gpt.img", ImageDirectory::kGpt512);
    std::string mbr = dir.MakePartitionedDisk("mbr.img");
    std::string noFat = dir.Path("nofat.img");
    ASSERT_TRUE(Shell("cp " + Quoted(gpt) + " " + Quoted(noFat)));
    // Bytes 11 and 12 of a FAT boot sector give the bytes per sector, and 0 is no valid size. The
    // partition table stays as it was, so noFat has a table without FAT partitions, while image,
    // all zeros, has no table at all.
    for (std::uint64_t offset : {ImageDirectory::kGpt512.Offset(1), ImageDirectory::kGpt512.Offset(2)})
        WriteAt(noFat, offset + 11, Bytes{0, 0});  // no boot sector of a FAT volume left
    // With E: given explicitly, partition 2 moves on to F:. From A: the next letter taken is D:,
    // and after Z: there is none, which refuses the whole option rather than attaching partition 1
    // alone.
    struct Case {
        std::vector<std::string> arguments;
        std::map<char, int> partitions;  // the image drives made, and their partitions
        std::string refused;
    } cases[] = {
        {{"--drive", "D:=" + gpt + "@all"}, {{'D', 1}, {'E', 2}}, ""},
        {{"--drive", "D:=" + gpt + "@all", "--drive", "E:=" + folder}, {{'D', 1}, {'F', 2}}, ""},
        {{"--drive", "A:=" + gpt + "@all,ro"}, {{'A', 1}, {'D', 2}}, ""},
        {{"--drive", "D:=" + mbr + "@all"}, {{'D', 1}, {'E', 5}}, ""},
        {{"--drive", "Z:=" + gpt + "@all"},
         {},
         "drive Z: (" + gpt + "@all): no drive letter is left for partition 2 (2 FAT partitions)"},
        {{"--drive", "D:=" + noFat + "@all"}, {}, "drive D: (" + noFat + "@all): the partition table holds no FAT partition"},
        {{"--drive", "D:=" + image + "@all"}, {}, "drive D: (" + image + "@all): there is no partition table in sector 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        platform::OptionsOutcome outcome = platform::ParseOptions(c.arguments, folder);
        if (!c.refused.empty()) {
            EXPECT_FALSE(outcome.options);
            EXPECT_EQ(outcome.exitCode, 2);
            EXPECT_EQ(outcome.message, "ravelton: " + c.refused);
            continue;
        }
        ASSERT_TRUE(outcome.options) << outcome.message;
        std::map<char, int> made;
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const DriveConfig& d = outcome.options->machine.Drive(letter);
            // Skips letters without an image, such as the E: directory of the second row, which
            // must not count as a partition drive.
            if (d.kind != Kind::Image) continue;
            made[letter] = d.partition;
            // arguments[1] is the value of the first --drive, so ',ro' there has to carry over to
            // each drive made from it, not just to the first.
            EXPECT_EQ(d.readOnly, c.arguments[1].ends_with(",ro")) << letter;
        }
        EXPECT_EQ(made, c.partitions);
    }
}

TEST_F(DriveOption, ABlockDeviceIsReadOnlyUnlessRwIsGiven) {
    // Only looked at, never opened: any block device node of this machine will do.
    std::string device;
    std::error_code ec;
    // With the error code overload, a /dev that cannot be opened gives an empty range instead of
    // an exception, and the test is then skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) == 0 && S_ISBLK(info.st_mode)) {
            device = entry.path().string();
            break;
        }
    }
    if (device.empty()) GTEST_SKIP() << "no block device node to look at";
    // A block device becomes an Image drive like a file, but starts read-only where a plain image
    // starts writable; the second Parse for D: must undo that with rw.
    ASSERT_FALSE(Parse("D:=" + device));
    EXPECT_EQ(config.Drive('D').kind, Kind::Image);
    EXPECT_TRUE(config.Drive('D').readOnly);
    ASSERT_FALSE(Parse("D:=" + device + ",rw"));
    EXPECT_FALSE(config.Drive('D').readOnly);
}

TEST_F(DriveOption, TheProgramDoesNotStartWhenADriveCannotBeAttached) {
    std::string disk = dir.MakePartitionedDisk("parts.img");
    std::string floppy = dir.MakeFloppy("a.img");
    std::string script = dir.Path("s");
    std::ofstream(script) << "click 600 400\nkey q\n";  // past the About screen, then Exit
    std::string err = dir.Path("err.txt");
    // drives is pasted into the command as it stands, so callers quote each value themselves. Each
    // run truncates err.txt, which therefore holds the latest run's output. A command that did not
    // exit normally gives -1, which matches neither 0 nor 2.
    auto run = [&](const std::string& drives) {
        std::string command = "cd " + Quoted(dir.Path("")) + " && '" RAVELTON_BINARY "' --headless --script " + Quoted(script) +
                              " --trace " + Quoted(dir.Path("t")) + " " + drives + " 2>" + Quoted(err);
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("--drive " + Quoted("C:=" + disk + "@3")), 2);
    Bytes text = ReadFile(err);
    std::string message(text.begin(), text.end());
    EXPECT_NE(message.find("drive C:"), std::string::npos) << message;
    EXPECT_NE(message.find("partition 3 is empty"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    // Checked before the successful run below, which uses the same trace path.
    EXPECT_TRUE(ReadFile(dir.Path("t")).empty()) << "the program started";

    EXPECT_EQ(run("--drive " + Quoted("A:=" + floppy) + " --drive " + Quoted("C:=" + disk)), 0);

    // Every logical partition along a chain attaches; the one past its end does not.
    std::string chain = dir.MakeLogicalChainDisk("chain.img", 0x0F, 0x05);
    // Logical partitions are numbered from 5, so the chain's three are 5, 6 and 7, and 8 is the
    // first number past its end.
    EXPECT_EQ(run("--drive " + Quoted("E:=" + chain + "@5") + " --drive " + Quoted("F:=" + chain + "@6") + " --drive " +
                  Quoted("G:=" + chain + "@7")),
              0);
    EXPECT_EQ(run("--drive " + Quoted("E:=" + chain + "@8")), 2);
    text = ReadFile(err);
    message.assign(text.begin(), text.end());
    EXPECT_NE(message.find("drive E:"), std::string::npos) << message;
    EXPECT_NE(message.find("partition 8 does not exist"), std::string::npos) << message;
}

}  // namespace
}  // namespace ravelton::testing
