#include "platform/frontend/sdl/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace ravelton::platform {
namespace {
constexpr int kWidth = 640, kHeight = 480;
constexpr int kTitleBarRoom = 40;
// A whole factor this close to the fit keeps pixels sharp at little cost in size.
constexpr double kWholeFactorShare = 0.8;
}  // namespace

void PictureArea::ToPicture(double windowX, double windowY, int& px, int& py) const {
    px = std::clamp(static_cast<int>(std::floor((windowX - x) / scale)), 0, kWidth - 1);
    py = std::clamp(static_cast<int>(std::floor((windowY - y) / scale)), 0, kHeight - 1);
}

PictureArea FitPicture(int windowWidth, int windowHeight, Fit rule) {
    double fit = std::min(static_cast<double>(windowWidth) / kWidth, static_cast<double>(windowHeight) / kHeight);
    if (fit <= 0) return {};
    double whole = std::floor(fit);
    double scale = whole >= 1 && (rule == Fit::Whole || whole >= kWholeFactorShare * fit) ? whole : fit;
    return {(windowWidth - kWidth * scale) / 2, (windowHeight - kHeight * scale) / 2, scale};
}

int AutoScale(int usableWidth, int usableHeight) {
    return std::max(1, std::min(usableWidth / kWidth, (usableHeight - kTitleBarRoom) / kHeight));
}

ScaleChoice ChooseScale(int asked, int usableWidth, int usableHeight) {
    const int fits = AutoScale(usableWidth, usableHeight);
    if (asked <= 0) return {fits, false};
    return asked > fits ? ScaleChoice{fits, true} : ScaleChoice{asked, false};
}

}  // namespace ravelton::platform
