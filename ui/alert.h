#pragma once
#include <string_view>

#include "ui/ui_values.h"

namespace ravelton::platform {
class ScreenLayer;
}

namespace ravelton {

// An alert whose text is the program title followed by the message; the button chosen.
int Alert(platform::ScreenLayer& screen, const UiValues& values, int icon, std::string_view message, int defaultButton,
          std::string_view buttons);

}  // namespace ravelton
