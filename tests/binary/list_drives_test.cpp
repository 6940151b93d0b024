// --list-drives: the built program prints the drive table the run would have and exits 0
// without starting anything; a drive it cannot attach stops it as it would stop the run.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/fixtures/disk_images.h"
#include "tests/support/child_process.h"

namespace ravelton::testing {
namespace {

using D = ImageDirectory;

// A table row split at its runs of two or more blanks.
std::vector<std::string> Columns(const std::string& row) {
    std::vector<std::string> columns;
    std::size_t at = 0;
    while (at < row.size()) {
        std::size_t gap = row.find("  ", at);
        columns.push_back(row.substr(at, gap - at));
        if (gap == std::string::npos) break;
        at = row.find_first_not_of(' ', gap);
    }
    return columns;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ListDrives, PrintsEveryDriveAndWherePartitionsLie) {
    ImageDirectory dir;
    std::string floppy = dir.MakeFat("a.img", 1440, "-F 12 -n FLOPPY");
    std::string gpt = dir.MakeGptDisk("gpt.img", D::kGpt512);
    std::string gpt4k = dir.MakeGptDisk("gpt4k.img", D::kGpt4096);
    std::string mbr = dir.MakePartitionedDisk("mbr.img");
    // A FAT32 volume whose root directory's cluster is free: libblkid still names it, and the
    // drive serves only its sectors. And sectors that hold nothing at all.
    std::string rootless = dir.MakeFat("rootless.img", 40960, "-F 32 -n ROOTLESS");
    WriteAt(rootless, 32 * 512 + 2 * 4, Bytes{0, 0, 0, 0});
    std::string zeros = dir.Path("zeros.img");
    WriteFile(zeros, Bytes(64 << 10, 0));
    // mkfs.fat's FAT32 layout on 1 MiB: by its 1984 clusters the volume would be FAT12.
    std::string few = dir.MakeFat("few.img", 1024, "-F 32");
    std::string err = dir.Path("err");
    ChildProcess::Options options;
    options.stderrPath = err;
    Finished run =
        RunToEnd({RAVELTON_BINARY, "--list-drives",      "--drive", "A:=" + floppy,       "--drive", "B:=",
                  "--drive",       "C:=" + dir.Path(""), "--drive", "D:=" + gpt + "@all", "--drive", "G:=" + gpt4k + "@2,ro",
                  "--drive",       "H:=" + mbr + "@5",   "--drive", "I:=" + rootless,     "--drive", "J:=" + zeros,
                  "--drive",       "K:=" + few},
                 options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadText(err), "");
    std::vector<std::string> lines = Lines(run.output);
    const std::vector<std::vector<std::string>> rows = {
        {"Drive", "Kind", "Backing", "Partition", "File system", "Size", "Label", "Access"},
        {"A:", "removable image", floppy, "-", "FAT12", "1440 KiB", "FLOPPY", "read-write"},
        {"B:", "removable, no disk", "-", "-", "-", "-", "-", "-"},
        {"C:", "directory", dir.Path(""), "-", "host files", "-", "-", "read-write"},
        {"D:", "image", gpt, "GPT 1", "FAT12", "8 MiB", "EFISYS", "read-write"},
        {"E:", "image", gpt, "GPT 2", "FAT16", "16 MiB", "GPTDATA", "read-write"},
        {"G:", "image", gpt4k, "GPT 2", "FAT12", "16 MiB", "GPTDATA4K", "read-only"},
        {"H:", "image", mbr, "MBR 5", "FAT12", "1440 KiB", "-", "read-write"},
        {"I:", "image", rootless, "-", "vfat, sectors only", "40 MiB", "ROOTLESS", "read-write"},
        {"J:", "image", zeros, "-", "unknown, sectors only", "64 KiB", "-", "read-write"},
        {"K:", "image", few, "-", "vfat, sectors only", "1 MiB", "-", "read-write"},
    };
    ASSERT_GE(lines.size(), rows.size()) << run.output;
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Columns(lines[i]), rows[i]) << lines[i];
    // The columns line up: each starts where the heading's does.
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(lines[i].find(rows[i][1]), lines[0].find("Kind")) << lines[i];
    const std::vector<std::string> places = {
        "",
        "Partitions:",
        "  D: GPT partition 1 of " + gpt +
            ": name \"EFI system\", type EFI System (C12A7328-F81F-11D2-BA4B-00A0C93EC93B), "
            "start 2048, 16384 sectors of 512 bytes (8 MiB)",
        "  E: GPT partition 2 of " + gpt +
            ": name \"Basic data\", type Microsoft basic data "
            "(EBD0A0A2-B9E5-4433-87C0-68B6B72699C7), start 20480, 32768 sectors of 512 bytes (16 MiB)",
        "  G: GPT partition 2 of " + gpt4k +
            ": name \"Basic data\", type Microsoft basic data "
            "(EBD0A0A2-B9E5-4433-87C0-68B6B72699C7), start 2304, 4096 sectors of 4096 bytes (16 MiB)",
        "  H: MBR partition 5 of " + mbr + ": type 01h (FAT12), start " + std::to_string(D::kLogicalStart) +
            ", 2880 sectors of 512 bytes (1440 KiB)",
        "",
        "Sectors only:",
        "  I: the root directory cluster 2 is not in use in the FAT",
        "  J: bytes per sector 0 is not 512, 1024, 2048 or 4096",
        "  K: a FAT32 layout with only 1984 clusters; FAT32 starts at 65525",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(rows.size()), lines.end()), places);
}

TEST(ListDrives, SaysWhatTheRunWouldSayOfItsDrives) {
    ImageDirectory dir;
    std::string gpt = dir.MakeGptDisk("gpt.img", D::kGpt512);
    std::string err = dir.Path("err");
    ChildProcess::Options options;
    options.stderrPath = err;
    WriteAt(gpt, 512 + 16, Bytes{0, 0, 0, 0});
    // Two drives of the disk, one notice.
    Finished run = RunToEnd({RAVELTON_BINARY, "--list-drives", "--drive", "D:=" + gpt + "@all"}, options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadText(err), "ravelton: drive D: (" + gpt +
                                 "@1): the primary GPT header at LBA 1 fails its CRC32; the backup GPT header at LBA "
                                 "81919 is used\n");
    std::vector<std::string> lines = Lines(run.output);
    ASSERT_GE(lines.size(), 5u) << run.output;
    EXPECT_EQ(Columns(lines[3])[3], "GPT 1") << lines[3];
    EXPECT_EQ(Columns(lines[4])[3], "GPT 2") << lines[4];
    run = RunToEnd({RAVELTON_BINARY, "--list-drives", "--drive", "D:=" + gpt + "@3"}, options);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ReadText(err), "ravelton: drive D: (" + gpt + "@3): GPT partition 3 is empty\n");
}

// Given as a path, such a volume is still a disk for its sectors (not a file to edit), and the
// run says on standard error why it has no files.
TEST(ListDrives, APathThatServesOnlySectorsSaysWhy) {
    ImageDirectory dir;
    std::string few = dir.MakeFat("few.img", 1024, "-F 32");
    std::string err = dir.Path("err");
    ChildProcess::Options options;
    options.stderrPath = err;
    Finished run = RunToEnd({RAVELTON_BINARY, "--list-drives", few}, options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadText(err), "ravelton: drive C: (" + few +
                                 "): a FAT32 layout with only 1984 clusters; FAT32 starts at 65525, so its sectors only, "
                                 "for the sector editor\n");
    std::vector<std::string> lines = Lines(run.output);
    ASSERT_GE(lines.size(), 3u) << run.output;
    EXPECT_EQ(Columns(lines[2]),
              (std::vector<std::string>{"C:", "image", few, "-", "vfat, sectors only", "1 MiB", "-", "read-write"}));
}

}  // namespace
}  // namespace ravelton::testing
