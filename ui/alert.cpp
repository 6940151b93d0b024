#include "ui/alert.h"

#include <string>

#include "platform/screen/screen_layer.h"

namespace ravelton {

int Alert(platform::ScreenLayer& screen, const UiValues& values, int icon, std::string_view message, int defaultButton,
          std::string_view buttons) {
    std::string alertText = values.programTitle + std::string(message);
    return screen.AlertBox(icon, alertText, defaultButton, buttons);
}

}  // namespace ravelton
