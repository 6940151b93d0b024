#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "ui/ui_values.h"

namespace ravelton {

inline constexpr const char* kProgramTitle = "Ravelton v2.7";
inline constexpr int kCentreX = 320;

// Layout constants shared by the screens.
inline constexpr int kLeftMargin = 8;
inline constexpr int kLineHeight = 16;
inline constexpr int kSmallTextHeight = 14;
inline constexpr int kHelpPageStep = 29;
inline constexpr int kHelpSidewaysStep = 38;
inline constexpr int kHelpTextWidth = 78;
inline constexpr int kSmallButtonWidth = 22;

// The values start-up sets and the rest of the program reads, and the dispatcher's command
// and exit flag. What a subsystem changes as it runs lives with that subsystem instead:
// DiskState (disk/), ChooserState (files/), LineInputState (ui/), EditBuffer (hexedit/).
// The part the widgets read is its base, so ui/ needs nothing of app/.
struct ProgramValues : UiValues {
    int screenWidth = 0, screenHeight = 0;
    int startDrive = 0;
    double bufferBytes = 0;
    double emsBytes = 0;
    int mouseButtons = 0;
    struct Palette {
        std::array<std::uint8_t, 16> red{}, green{}, blue{};
    } savedPalette;
    bool exitRequested = false;
    std::int32_t commandCode = 0;
};

}  // namespace ravelton
