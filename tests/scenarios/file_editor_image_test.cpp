// The file editor on a FAT image: what it writes is what the real tools read back.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/program.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"

namespace ravelton::testing {
namespace {

Bytes Pattern(std::size_t length) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

struct Volume {
    const char* name;
    std::uint32_t kilobytes;
    const char* options;
};

void PrintTo(const Volume& v, std::ostream* out) { *out << v.name; }

class FileEditorOnEachFat : public ::testing::TestWithParam<Volume> {};

TEST_P(FileEditorOnEachFat, EditedByteReachesTheImageAndTheVolumeStaysClean) {
    ImageDirectory dir;
    std::string image = dir.MakeFat("disk.img", GetParam().kilobytes, GetParam().options);
    WriteFile(dir.Path("data.bin"), Pattern(3000));
    ASSERT_TRUE(Shell("mcopy -i " + Quoted(image) + " " + Quoted(dir.Path("data.bin")) + " ::DATA.BIN"));
    Scenario s;
    s.config.Drive('C') = {platform::DriveConfig::Kind::Image, image, false, 0, false};
    // Edit, File picks row 0; page 2, row 2, column 3 becomes $AB; Write, Cont.
    EXPECT_EQ(s.Run("click 600 400\nkey f\nkey Enter\nkey PgDn\nclick 156 57\ntype $AB\nkey Enter\nkey w\nkey c\n"), 3);
    EXPECT_EQ(s.Prog().Chooser().chosenName, "data.bin");
    EXPECT_FALSE(s.Prog().Editor().modifiedFlag);
    ASSERT_TRUE(Shell("mtype -i " + Quoted(image) + " ::DATA.BIN > " + Quoted(dir.Path("back.bin"))));
    Bytes expected = Pattern(3000);
    expected[512 + 35] = 0xAB;
    EXPECT_EQ(ReadFile(dir.Path("back.bin")), expected);
    EXPECT_TRUE(FsckClean(image));
}

INSTANTIATE_TEST_SUITE_P(Table, FileEditorOnEachFat,
                         ::testing::Values(Volume{"Fat12", 1440, "-F 12"}, Volume{"Fat16", 16384, "-F 16"},
                                           Volume{"Fat32", 40960, "-F 32"}),
                         [](const auto& info) { return std::string(info.param.name); });

// On partition 2 of a GPT disk: the file changes as the tools read it inside the disk, the
// volume stays clean, and no byte outside that partition changes.
TEST(FileEditorOnImage, EditsAFileOnAGptPartition) {
    for (const ImageDirectory::GptLayout* layout : {&ImageDirectory::kGpt512, &ImageDirectory::kGpt4096}) {
        SCOPED_TRACE(layout->name);
        ImageDirectory dir;
        std::string disk = dir.MakeGptDisk("gpt.img", *layout);
        const std::string volume = AtOffset(disk, layout->Offset(2));
        WriteFile(dir.Path("data.bin"), Pattern(3000));
        ASSERT_TRUE(Shell("mcopy -i " + Quoted(volume) + " " + Quoted(dir.Path("data.bin")) + " ::DATA.BIN"));
        const Bytes before = ReadFile(disk);
        Scenario s;
        s.config.Drive('C') = {platform::DriveConfig::Kind::Image, disk, false, 2, false};
        // Edit, File: DATA.BIN sorts before VOL.TXT; page 2, row 2, column 3 becomes $AB; Write, Cont.
        EXPECT_EQ(s.Run("click 600 400\nkey f\nkey Enter\nkey PgDn\nclick 156 57\ntype $AB\nkey Enter\nkey w\nkey c\n"), 3);
        EXPECT_EQ(s.Prog().Chooser().chosenName, "data.bin");
        EXPECT_FALSE(s.Prog().Editor().modifiedFlag);
        ASSERT_TRUE(Shell("mtype -i " + Quoted(volume) + " ::DATA.BIN > " + Quoted(dir.Path("back.bin"))));
        Bytes expected = Pattern(3000);
        expected[512 + 35] = 0xAB;
        EXPECT_EQ(ReadFile(dir.Path("back.bin")), expected);

        const Bytes after = ReadFile(disk);
        ASSERT_EQ(after.size(), before.size());
        const auto start = static_cast<std::ptrdiff_t>(layout->Offset(2));
        const auto end = start + static_cast<std::ptrdiff_t>(layout->PartitionBytes(2));
        WriteFile(dir.Path("p2.img"), Bytes(after.begin() + start, after.begin() + end));
        EXPECT_TRUE(FsckClean(dir.Path("p2.img")));
        EXPECT_TRUE(std::equal(after.begin(), after.begin() + start, before.begin())) << "the table or partition 1 changed";
        EXPECT_TRUE(std::equal(after.begin() + end, after.end(), before.begin() + end)) << "the backup table changed";
        EXPECT_FALSE(std::equal(after.begin() + start, after.begin() + end, before.begin() + start)) << "nothing was written";
    }
}

// Made shorter from outside while its last page is shown (Print runs the command that does it):
// Write answers as on a host directory and leaves the file and the volume alone.
TEST(FileEditorOnImage, AFileThatGotShorterIsNotWritten) {
    ImageDirectory dir;
    std::string image = dir.MakeFloppy("disk.img");
    WriteFile(dir.Path("g.bin"), Pattern(5000));
    WriteFile(dir.Path("short.bin"), Pattern(100));
    ASSERT_TRUE(Shell("mcopy -i " + Quoted(image) + " " + Quoted(dir.Path("g.bin")) + " ::G.BIN"));
    Scenario s;
    s.config.Drive('C') = {platform::DriveConfig::Kind::Image, image, false, 0, false};
    s.config.printers[0] = {platform::PrinterConfig::Kind::Command,
                            "",
                            {"sh", "-c", "cat >/dev/null; mcopy -o -i \"$1\" \"$2\" ::G.BIN", "sh", image, dir.Path("short.bin")},
                            {}};
    EXPECT_EQ(
        s.Run("click 600 400\nkey f\nkey Enter\nkey End\nclick 156 57\ntype $AB\nkey Enter\nkey p\nkey w\nkey c\nkey Enter\n"),
        3);
    ASSERT_TRUE(s.TraceHas("print LPT1 2494")) << "the change from outside was made";
    EXPECT_TRUE(s.TraceHas(R"(alert 3 1 "Ravelton v2.7||Error #5|Access denied" "_OK!" -> 1)"));
    ASSERT_TRUE(Shell("mtype -i " + Quoted(image) + " ::G.BIN > " + Quoted(dir.Path("back.bin"))));
    EXPECT_EQ(ReadFile(dir.Path("back.bin")), Pattern(100));
    EXPECT_TRUE(FsckClean(image));
}

}  // namespace
}  // namespace ravelton::testing
