#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/item_text.h"

namespace ravelton::platform {

class ScreenLayer;

// What an alert box says: its lines, its buttons, its icon.
struct AlertContent {
    int icon = 0;
    std::vector<std::string> lines;
    std::vector<MarkedText> buttons;
};
AlertContent ParseAlert(int icon, std::string_view text, std::string_view buttons);

// An alert box on the screen: it draws itself, finds the button under the pointer, and puts
// back what it covered when it goes.
class AlertView {
public:
    virtual ~AlertView() = default;
    virtual void DrawButton(int index, bool lit, bool pressed) = 0;
    virtual int ButtonAt(int x, int y) const = 0;  // -1 when none
    virtual void Remove() = 0;
};

std::unique_ptr<AlertView> ShowGraphicsAlert(ScreenLayer& layer, const AlertContent& content);
std::unique_ptr<AlertView> ShowTextAlert(ScreenLayer& layer, const AlertContent& content);

}  // namespace ravelton::platform
