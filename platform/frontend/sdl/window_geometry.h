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

PictureArea FitPicture(int windowWidth, int windowHeight);

// The largest whole factor of 640x480 that fits the desktop's usable area with room for a
// title bar; at least 1.
int AutoScale(int usableWidth, int usableHeight);

}  // namespace ravelton::platform
