// Paths given without an option: which drive each becomes beside --drive and the defaults, the
// start drive, --read-only over all of them, and the one-line refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/frontend/launcher/options.h"
#include "platform/storage/partition_table.h"
#include "tests/fixtures/disk_images.h"

namespace ravelton::testing {
namespace {

using platform::DriveConfig;
using Kind = DriveConfig::Kind;

// What one letter should hold: its kind and host path (relative to the test's directory), or
// nothing to look at.
struct Holds {
    char letter;
    Kind kind;
    std::string path;
    int partition = 0;
};

class PathArguments : public ::testing::Test {
protected:
    void SetUp() override {
        dir.MakeFloppy("floppy.img");
        dir.MakeFloppy("second.img");
        dir.MakeFloppy("third.img");
        dir.MakeFat("big.img", 4096, "-F 12");   // a FAT volume past floppy size
        dir.MakeFat("small.img", 160, "-F 12");  // the smallest floppy
        dir.MakePartitionedDisk("disk.img");
        std::filesystem::create_directories(dir.Path("work/sub"));
        std::ofstream(dir.Path("work/notes.txt")) << "notes\n";
        std::ofstream(dir.Path("work/other.txt")) << "other\n";
        std::ofstream(dir.Path("blank.bin"), std::ios::binary) << std::string(1474560, '\0');    // floppy-sized, no volume
        std::ofstream(dir.Path("odd.bin"), std::ios::binary) << std::string(1000 * 1024, '\0');  // no floppy's size
        WriteAt(dir.MakeFloppy("damaged.img"), 11, Bytes{0, 0});                                 // no bytes per sector
        std::filesystem::create_symlink(dir.Path("floppy.img"), dir.Path("link.img"));
    }
    platform::OptionsOutcome Parse(std::vector<std::string> arguments) {
        std::vector<std::string> absolute;
        for (std::string& a : arguments) absolute.push_back(a.rfind("--", 0) == 0 ? a : Absolute(a));
        return platform::ParseOptions(absolute, dir.Path("start"));
    }
    // A path of the test's directory, its @N suffix and ,words kept; "--" options left alone.
    std::string Absolute(const std::string& text) const {
        if (text.size() >= 3 && text[1] == ':' && text[2] == '=')
            return text.size() == 3 ? text : text.substr(0, 3) + dir.Path(text.substr(3));
        return dir.Path(text);
    }
    // The host path a drive should have: the test's directory itself for "".
    std::string Host(const std::string& path) const {
        return path.empty() ? std::filesystem::path(dir.Path("")).parent_path().string() : dir.Path(path);
    }
    ImageDirectory dir;
};

TEST_F(PathArguments, EachPathBecomesTheNextFreeDriveOfItsKind) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<Holds> drives;
        char start;
    } cases[] = {
        // A floppy takes A: and leaves C: to the start directory.
        {{"floppy.img"}, {{'A', Kind::Image, "floppy.img"}, {'B', Kind::None, ""}, {'C', Kind::HostDirectory, "start"}}, 'C'},
        {{"floppy.img", "second.img"}, {{'A', Kind::Image, "floppy.img"}, {'B', Kind::Image, "second.img"}}, 'C'},
        {{"small.img"}, {{'A', Kind::Image, "small.img"}}, 'C'},
        // Volumes past floppy size, partitioned disks and directories take C:, D:, ...
        {{"big.img"}, {{'A', Kind::EmptyRemovable, ""}, {'C', Kind::Image, "big.img"}, {'D', Kind::None, ""}}, 'C'},
        {{"disk.img@5", "work"}, {{'C', Kind::Image, "disk.img", 5}, {'D', Kind::HostDirectory, "work"}}, 'C'},
        // @all: a drive for each FAT partition, as --drive gives it.
        {{"disk.img@all", "work"},
         {{'C', Kind::Image, "disk.img", 1}, {'D', Kind::Image, "disk.img", 5}, {'E', Kind::HostDirectory, "work"}},
         'C'},
        {{"disk.img", "floppy.img", "work/sub"},
         {{'A', Kind::Image, "floppy.img"}, {'C', Kind::Image, "disk.img"}, {'D', Kind::HostDirectory, "work/sub"}},
         'C'},
        // A file that is not a volume: its directory, where the program starts.
        {{"work/notes.txt"}, {{'C', Kind::HostDirectory, "work"}, {'D', Kind::None, ""}}, 'C'},
        {{"work/", "work/sub/."}, {{'C', Kind::HostDirectory, "work"}, {'D', Kind::HostDirectory, "work/sub"}}, 'C'},
        {{"big.img", "work/notes.txt", "work/other.txt", "work"},
         {{'C', Kind::Image, "big.img"}, {'D', Kind::HostDirectory, "work"}, {'E', Kind::None, ""}},
         'D'},
        // A file of a floppy's size is a floppy to mend even without a boot sector; another size is a file.
        {{"blank.bin"}, {{'A', Kind::Image, "blank.bin"}, {'C', Kind::HostDirectory, "start"}}, 'C'},
        {{"damaged.img", "floppy.img"}, {{'A', Kind::Image, "damaged.img"}, {'B', Kind::Image, "floppy.img"}}, 'C'},
        {{"odd.bin"}, {{'A', Kind::EmptyRemovable, ""}, {'C', Kind::HostDirectory, ""}}, 'C'},
        // --drive keeps its letters; the paths go round them.
        {{"--drive", "A:=", "floppy.img"}, {{'A', Kind::EmptyRemovable, ""}, {'B', Kind::Image, "floppy.img"}}, 'C'},
        {{"--drive", "C:=work", "big.img", "floppy.img"},
         {{'A', Kind::Image, "floppy.img"}, {'C', Kind::HostDirectory, "work"}, {'D', Kind::Image, "big.img"}},
         'C'},
        {{"--drive", "D:=work", "work/notes.txt"},
         {{'C', Kind::HostDirectory, "start"}, {'D', Kind::HostDirectory, "work"}, {'E', Kind::None, ""}},
         'D'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        auto outcome = Parse(c.arguments);
        ASSERT_TRUE(outcome.options) << outcome.message;
        const platform::MachineConfig& m = outcome.options->machine;
        for (const Holds& h : c.drives) {
            SCOPED_TRACE(std::string(1, h.letter) + ":");
            const DriveConfig& d = m.Drive(h.letter);
            EXPECT_EQ(d.kind, h.kind);
            if (h.kind == Kind::Image || h.kind == Kind::HostDirectory) {
                EXPECT_EQ(d.hostPath, Host(h.path));
                EXPECT_EQ(d.partition, h.partition);
                EXPECT_EQ(d.removable, h.letter < 'C');
                EXPECT_FALSE(d.readOnly);
            }
        }
        EXPECT_EQ(m.startDrive, c.start);
    }
}

// The first file that is not a volume is the one the program opens, by the name DOS shows it under.
TEST_F(PathArguments, TheFirstPlainFileIsOpenedAtStart) {
    std::ofstream(dir.Path("work/Long file name.txt")) << "long\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string file;
    } cases[] = {
        {{"work/notes.txt"}, "NOTES.TXT"},
        {{"big.img", "work/other.txt", "work/notes.txt"}, "OTHER.TXT"},
        {{"work/Long file name.txt"}, "LONGFI~1.TXT"},
        {{"--drive", "D:=work", "work/notes.txt"}, "NOTES.TXT"},
        {{"floppy.img", "work"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        auto outcome = Parse(c.arguments);
        ASSERT_TRUE(outcome.options) << outcome.message;
        EXPECT_EQ(outcome.options->machine.startFile, c.file);
    }
}

TEST_F(PathArguments, ReadOnlyCoversEveryDriveTheRunHas) {
    auto outcome = Parse({"--read-only", "floppy.img", "work", "--drive", "E:=disk.img,rw"});
    ASSERT_TRUE(outcome.options) << outcome.message;
    const platform::MachineConfig& m = outcome.options->machine;
    for (char letter : std::string("ACE")) {
        SCOPED_TRACE(letter);
        EXPECT_NE(m.Drive(letter).kind, Kind::None);
        EXPECT_TRUE(m.Drive(letter).readOnly);
    }
    auto plain = Parse({"floppy.img"});
    ASSERT_TRUE(plain.options);
    EXPECT_FALSE(plain.options->machine.Drive('A').readOnly);
    EXPECT_FALSE(plain.options->machine.Drive('C').readOnly);
}

// Two drives writing one FAT volume would corrupt it: one disk by any name is written by one drive.
TEST_F(PathArguments, OneDiskIsWrittenThroughOneDriveAtMost) {
    const std::string twice = " are one disk: two drives writing it would corrupt it (give all but one ,ro or --read-only)";
    auto name = [&](char letter, const std::string& path) {
        return std::string("drive ") + letter + ": (" + dir.Path(path) + ")";
    };
    struct Case {
        std::vector<std::string> arguments;
        std::string said;  // empty: the run starts
    } cases[] = {
        {{"floppy.img", "floppy.img"}, name('A', "floppy.img") + " and " + name('B', "floppy.img") + twice},
        {{"floppy.img", "link.img"}, name('A', "floppy.img") + " and " + name('B', "link.img") + twice},
        {{"--drive", "D:=floppy.img,fixed", "floppy.img"}, name('A', "floppy.img") + " and " + name('D', "floppy.img") + twice},
        // The whole disk overlaps its partitions; a path without @N is its first FAT partition.
        {{"disk.img", "disk.img@1"}, name('C', "disk.img") + " and " + name('D', "disk.img@1") + twice},
        {{"disk.img@5", "disk.img@5"}, name('C', "disk.img@5") + " and " + name('D', "disk.img@5") + twice},
        {{"disk.img@1", "disk.img@5"}, ""},
        {{"disk.img@all"}, ""},
        {{"--drive", "D:=floppy.img,ro", "floppy.img"}, ""},
        {{"--drive", "D:=floppy.img,ro", "--drive", "E:=link.img,ro", "floppy.img"}, ""},
        {{"--read-only", "floppy.img", "link.img"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        auto outcome = Parse(c.arguments);
        if (c.said.empty()) {
            EXPECT_TRUE(outcome.options) << outcome.message;
            continue;
        }
        EXPECT_FALSE(outcome.options);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.message, "ravelton: " + c.said);
    }
}

// A file whose name ends in @N is that file; where the name before the '@' is a disk as well,
// the path could mean either and is refused, never taken as the partition.
TEST_F(PathArguments, AFileNamedWithAtNIsThatFileUnlessADiskSharesItsStem) {
    for (const char* name : {"solo.img@2", "disk.img@3", "disk.img@all", "disk.img@0", "floppy.img@x"}) dir.MakeFloppy(name);
    auto ambiguous = [&](const std::string& stem, const std::string& suffix) {
        const std::string whole = dir.Path(stem + "@" + suffix);
        return "ravelton: '" + whole + "': ambiguous: both the file '" + whole + "' and partition " + suffix + " of '" +
               dir.Path(stem) + "' exist; rename one of them";
    };
    struct Case {
        std::string argument;
        std::string file, said;  // the file A: holds, or the refusal
    } cases[] = {
        {"solo.img@2", "solo.img@2", ""},
        {"disk.img@0", "disk.img@0", ""},  // @0 names no partition
        {"floppy.img@x", "floppy.img@x", ""},
        {"disk.img@3", "", ambiguous("disk.img", "3")},
        {"disk.img@all", "", ambiguous("disk.img", "all")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        auto outcome = Parse({c.argument});
        if (!c.said.empty()) {
            EXPECT_FALSE(outcome.options);
            EXPECT_EQ(outcome.message, c.said);
            continue;
        }
        ASSERT_TRUE(outcome.options) << outcome.message;
        const DriveConfig& a = outcome.options->machine.Drive('A');
        EXPECT_EQ(a.hostPath, dir.Path(c.file));
        EXPECT_EQ(a.partition, 0);
    }
    // Without the file, the suffix is the partition, as before.
    auto partition = Parse({"disk.img@5"});
    ASSERT_TRUE(partition.options) << partition.message;
    EXPECT_EQ(partition.options->machine.Drive('C').partition, 5);
}

TEST_F(PathArguments, RefusalsAreOneLineNamingThePath) {
    std::filesystem::create_directories(dir.Path("many"));
    std::vector<std::string> manyDirectories;
    for (char c = 'C'; c <= 'Z'; ++c) {
        manyDirectories.push_back("many/" + std::string(1, c));
        std::filesystem::create_directory(dir.Path(manyDirectories.back()));
    }
    manyDirectories.push_back("work");
    struct Case {
        std::vector<std::string> arguments;
        std::string said;
    } cases[] = {
        {{"missing.img"}, "ravelton: '" + dir.Path("missing.img") + "': No such file or directory"},
        {{"floppy.img", "second.img", "third.img"},
         "ravelton: '" + dir.Path("third.img") + "': no floppy drive is left for it (A: and B: are taken)"},
        {manyDirectories, "ravelton: '" + dir.Path("work") + "': no drive letter is left for it (C: to Z: are taken)"},
        {{"work@2"}, "ravelton: '" + dir.Path("work") + "' is a directory, which has no partitions"},
        {{"disk.img@0"},
         "ravelton: '" + dir.Path("disk.img@0") + "': partition '0' is not a number from 1 to " +
             std::to_string(platform::kMaxPartitionNumber) + ", nor 'all'"},
        {{"disk.img@x"},
         "ravelton: '" + dir.Path("disk.img@x") + "': partition 'x' is not a number from 1 to " +
             std::to_string(platform::kMaxPartitionNumber) + ", nor 'all'"},
        // A name is shown as written where it is UTF-8, and escaped where it is not.
        {{"\xC3\xBC"
          "ber.img"},
         "ravelton: '" +
             dir.Path("\xC3\xBC"
                      "ber.img") +
             "': No such file or directory"},
        {{"\xFC"
          "ber.img"},
         "ravelton: '" +
             dir.Path("\\xFC"
                      "ber.img") +
             "': No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        auto outcome = Parse(c.arguments);
        EXPECT_FALSE(outcome.options);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.message, c.said);
    }
    auto device = platform::ParseOptions({"/dev/null"}, dir.Path("start"));
    EXPECT_EQ(device.exitCode, 2);
    EXPECT_EQ(device.message, "ravelton: '/dev/null' is not a directory, a file or a block device");
}

}  // namespace
}  // namespace ravelton::testing
