#pragma once

namespace ravelton::platform {

// Where the 640x480 picture sits in a window's drawable area: scaled by a whole factor when that
// comes near the largest fit (sharp pixels), else by the fit itself; centred, black around it.
struct PictureArea {
    double x = 0, y = 0;  // top left, in window pixels
    double scale = 1;

    // The 640x480 position under a window pixel, kept on the picture.
    void ToPicture(double windowX, double windowY, int& x, int& y) const;
};

// Whole: the largest whole factor whenever one fits, as full screen shows it (the fit itself
// only on an area smaller than the picture).
enum class Fit { NearWhole, Whole };
PictureArea FitPicture(int windowWidth, int windowHeight, Fit fit = Fit::NearWhole);

// The largest whole factor of 640x480 that fits the desktop's usable area with room for a
// title bar; at least 1.
int AutoScale(int usableWidth, int usableHeight);

// The scale to open the window at for the one asked for (0: none): never larger than AutoScale
// allows; `reduced` when the one asked for was.
struct ScaleChoice {
    int scale = 1;
    bool reduced = false;
};
ScaleChoice ChooseScale(int asked, int usableWidth, int usableHeight);

}  // namespace ravelton::platform
