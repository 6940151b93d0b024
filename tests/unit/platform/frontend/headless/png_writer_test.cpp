/*
 * Writes small pictures with WritePng into a directory of the test's own and checks what is then
 * on disk. Written files are decoded again through libpng's simplified read API, and failed calls
 * are judged by their error text and by what the directory holds afterwards. SetUp makes that
 * directory before a test and TearDown removes it with its contents, so a listing shows just what
 * the test and WritePng put there.
 */
#include "platform/frontend/headless/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace ravelton::platform {
namespace {

namespace fs = std::filesystem;

class PngWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test processes that run at once out of each other's directory;
        // the exact listings below depend on that.
        dir_ = fs::temp_directory_path() / ("ravelton-png-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path dir_;
};

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB
};

// A failure is recorded and an empty 0 by 0 picture returned, so the caller's comparisons still
// run.
Decoded ReadPng(const fs::path& path) {
    png_image image{};
    // libpng refuses an image whose version is not set before the read begins.
    image.version = PNG_IMAGE_VERSION;
    Decoded decoded;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        ADD_FAILURE() << "cannot read " << path << ": " << image.message;
        return decoded;
    }
    // Has to come before the next assignment: until then format describes the file, afterwards the
    // layout asked for.
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u) << "an RGB file has no alpha";
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, so 5 by 3 pixels fill 45 bytes.
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << "cannot decode " << path << ": " << image.message;
        return decoded;
    }
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        decoded.pixels.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
    }
    return decoded;
}

TEST_F(PngWriterTest, RoundTripsSizeAndPixels) {
    // Distinct channel values in every pixel catch swapped channels, rows and columns.
    constexpr int kWidth = 5;
    constexpr int kHeight = 3;
    std::vector<std::uint32_t> pixels;
    // For x = 2 and y = 1 this gives red 0x21, green 0xAA and blue 0xE0, so 0x21AAE0.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            pixels.push_back(static_cast<std::uint32_t>(0x10 * x + y) << 16 | 0x00AA00u |
                             static_cast<std::uint32_t>(0xF0 - 0x10 * y));
        }
    }
    pixels[0] = 0x000000;
    pixels[kWidth * kHeight - 1] = 0xFFFFFF;
    const fs::path path = dir_ / "shot.png";

    const auto written = WritePng(path.string(), kWidth, kHeight, pixels);
    ASSERT_TRUE(written) << written.error();

    const Decoded decoded = ReadPng(path);
    EXPECT_EQ(decoded.width, kWidth);
    EXPECT_EQ(decoded.height, kHeight);
    EXPECT_EQ(decoded.pixels, pixels);
    EXPECT_EQ(Entries(), std::vector<std::string>{"shot.png"}) << "no temporary file is left";
}

TEST_F(PngWriterTest, ReplacesAnExistingFile) {
    const fs::path path = dir_ / "shot.png";
    std::ofstream(path) << "not a picture";
    const std::vector<std::uint32_t> pixels = {0x123456};

    const auto written = WritePng(path.string(), 1, 1, pixels);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(ReadPng(path).pixels, pixels);
}

TEST_F(PngWriterTest, UnwritablePathFailsWithTheReason) {
    const fs::path path = dir_ / "no-such-dir" / "shot.png";
    const auto written = WritePng(path.string(), 1, 1, std::vector<std::uint32_t>{0});
    EXPECT_FALSE(written);
    // EXPECT_FALSE does not stop the test, so error() is read only if the call did fail.
    const std::string error = written ? std::string() : written.error();
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(PngWriterTest, FailedRenameLeavesNothingBehind) {
    // The final name is a directory: the encoding succeeds, the rename cannot.
    const fs::path path = dir_ / "shot.png";
    fs::create_directory(path);
    fs::create_directory(path / "keep");
    const auto written = WritePng(path.string(), 1, 1, std::vector<std::uint32_t>{0});
    EXPECT_FALSE(written);
    const std::string error = written ? std::string() : written.error();
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    // Entries does not descend, so "keep" is not listed; a leftover temporary file would be a
    // second name.
    EXPECT_EQ(Entries(), std::vector<std::string>{"shot.png"});
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(PngWriterTest, PixelCountMustMatchTheSize) {
    const fs::path path = dir_ / "shot.png";
    const auto mismatched = WritePng(path.string(), 2, 2, std::vector<std::uint32_t>(3));
    ASSERT_FALSE(mismatched);
    EXPECT_FALSE(mismatched.error().empty());
    // Zero pixels do match 0 by 0, so here the size itself has to be refused.
    EXPECT_FALSE(WritePng(path.string(), 0, 0, {}));
    EXPECT_TRUE(Entries().empty());
}

}  // namespace
}  // namespace ravelton::platform
