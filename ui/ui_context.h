#pragma once
#include "platform/pc.h"
#include "ui/line_input_state.h"
#include "ui/ui_values.h"

namespace ravelton {

// What a widget that talks with the user reaches: the PC (its screen, speaker and clock), the
// values start-up set for the widgets, and the one-line entry's state. It holds references, so
// one made before start-up sees what start-up sets.
struct UiContext {
    platform::Pc& pc;
    const UiValues& values;
    LineInputState& input;

    platform::ScreenLayer& Screen() const { return pc.Screen(); }
};

}  // namespace ravelton
