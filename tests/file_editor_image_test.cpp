// The file editor on a FAT image: what it writes is what the real tools read back.
#include <gtest/gtest.h>

#include "app/program.h"
#include "tests/disk_images.h"
#include "tests/scenario.h"

namespace ravelton::testing {
namespace {

Bytes Pattern(std::size_t length) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

TEST(FileEditorOnImage, EditedByteReachesTheImageAndTheVolumeStaysClean) {
    for (const char* options : {"-F 12", "-F 16", "-F 32"}) {
        ImageDirectory dir;
        std::string image = options == std::string("-F 12") ? dir.MakeFloppy("disk.img")
                                                             : dir.MakeFat("disk.img", options == std::string("-F 16") ? 16384 : 40960, options);
        WriteFile(dir.Path("data.bin"), Pattern(3000));
        ASSERT_TRUE(Shell("mcopy -i " + Quoted(image) + " " + Quoted(dir.Path("data.bin")) + " ::DATA.BIN"));
        Scenario s;
        s.config.Drive('C') = {platform::DriveConfig::Kind::Image, image, false, 0, false};
        // Edit, File picks row 0; page 2, row 2, column 3 becomes $AB; Write, Cont.
        EXPECT_EQ(s.Run("click 600 400\nkey f\nkey Enter\nkey PgDn\nclick 156 57\ntype $AB\nkey Enter\nkey w\nkey c\n"), 3)
            << options;
        EXPECT_EQ(s.Prog().Values().chosenName, "data.bin") << options;
        EXPECT_FALSE(s.Prog().Editor().modifiedFlag) << options;
        ASSERT_TRUE(Shell("mtype -i " + Quoted(image) + " ::DATA.BIN > " + Quoted(dir.Path("back.bin"))));
        Bytes expected = Pattern(3000);
        expected[512 + 35] = 0xAB;
        EXPECT_EQ(ReadFile(dir.Path("back.bin")), expected) << options;
        EXPECT_TRUE(FsckClean(image)) << options;
    }
}

}  // namespace
}  // namespace ravelton::testing
