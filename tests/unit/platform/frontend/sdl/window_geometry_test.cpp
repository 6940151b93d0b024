// Where the picture sits in the window and how window positions map back to 640x480.
#include "platform/frontend/sdl/window_geometry.h"

#include <gtest/gtest.h>

namespace ravelton::platform {
namespace {

TEST(WindowGeometryTest, PictureFitsWithItsAspectKept) {
    const struct {
        int width, height;
        double x, y, scale;
    } cases[] = {
        {640, 480, 0, 0, 1},      {1280, 960, 0, 0, 2},
        {1920, 1080, 320, 60, 2},  // a whole factor near the fit keeps the pixels sharp
        {1366, 768, 171, 0, 1.6},  // far from one: the fit itself
        {1000, 480, 180, 0, 1},   {640, 1000, 0, 260, 1},
        {320, 240, 0, 0, 0.5},  // smaller than the picture
    };
    for (const auto& c : cases) {
        const PictureArea area = FitPicture(c.width, c.height);
        EXPECT_DOUBLE_EQ(area.scale, c.scale) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(area.x, c.x) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(area.y, c.y) << c.width << "x" << c.height;
    }
}

TEST(WindowGeometryTest, FullScreenTakesTheLargestWholeFactor) {
    const struct {
        int width, height;
        double x, y, scale;
    } cases[] = {
        {1366, 768, 363, 144, 1},   // a fit of 1.6: whole pixels, black around
        {1700, 1280, 210, 160, 2},  // 2.66
        {1920, 1080, 320, 60, 2},  {3840, 2160, 640, 120, 4},
        {320, 240, 0, 0, 0.5},  // a screen smaller than the picture: the fit, nothing cut
    };
    for (const auto& c : cases) {
        const PictureArea area = FitPicture(c.width, c.height, Fit::Whole);
        EXPECT_DOUBLE_EQ(area.scale, c.scale) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(area.x, c.x) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(area.y, c.y) << c.width << "x" << c.height;
    }
}

TEST(WindowGeometryTest, WindowPositionsMapToThePicture) {
    const PictureArea area = FitPicture(1920, 1080);  // 2x at (320, 60)
    const struct {
        double x, y;
        int px, py;
    } cases[] = {
        {320, 60, 0, 0},        {321, 61, 0, 0}, {322, 62, 1, 1},
        {1599, 1019, 639, 479}, {0, 0, 0, 0},  // on the border: the nearest edge of the picture
        {1919, 1079, 639, 479},
    };
    for (const auto& c : cases) {
        int px = -1, py = -1;
        area.ToPicture(c.x, c.y, px, py);
        EXPECT_EQ(px, c.px) << c.x << "," << c.y;
        EXPECT_EQ(py, c.py) << c.x << "," << c.y;
    }
}

TEST(WindowGeometryTest, AScaleTooLargeGivesWayToTheLargestThatFits) {
    const struct {
        int asked, width, height, scale;
        bool reduced;
    } cases[] = {{0, 1920, 1080, 2, false}, {2, 1920, 1080, 2, false}, {1, 1920, 1080, 1, false},
                 {3, 1920, 1080, 2, true},  {16, 800, 600, 1, true},   {4, 3840, 2160, 4, false}};
    for (const auto& c : cases) {
        const ScaleChoice choice = ChooseScale(c.asked, c.width, c.height);
        EXPECT_EQ(choice.scale, c.scale) << c.asked << " on " << c.width << "x" << c.height;
        EXPECT_EQ(choice.reduced, c.reduced) << c.asked << " on " << c.width << "x" << c.height;
    }
}

TEST(WindowGeometryTest, AutoScaleLeavesRoomForTheTitleBar) {
    const struct {
        int width, height, scale;
    } cases[] = {{1024, 768, 1},  {1920, 1080, 2}, {1920, 1000, 2}, {1920, 990, 1},
                 {2560, 1440, 2}, {3840, 2160, 4}, {800, 600, 1},   {320, 200, 1}};
    for (const auto& c : cases) EXPECT_EQ(AutoScale(c.width, c.height), c.scale) << c.width << "x" << c.height;
}

}  // namespace
}  // namespace ravelton::platform
