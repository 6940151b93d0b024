#pragma once
// weston's headless compositor for a test: a Wayland display of its own with no X, whose
// screen is readable as pixels.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/xvfb_display.h"

namespace ravelton::testing {

class WestonDisplay {
public:
    // Starts the compositor with a screen of that size, in a runtime directory of its own, with
    // `module` (the test seat module, tests/support/weston_module) giving it a seat, its input
    // and its screen, and with `xwayland` an X server for X clients; Ready() is false, with
    // Problem() saying why, when it cannot start here.
    WestonDisplay(const std::string& module, int width, int height, bool xwayland = false);
    ~WestonDisplay();
    WestonDisplay(const WestonDisplay&) = delete;
    WestonDisplay& operator=(const WestonDisplay&) = delete;

    bool Ready() const { return problem_.empty(); }
    const std::string& Problem() const { return problem_; }
    // What a client of this display has in its environment: the display and its runtime
    // directory, and the X display only when there is XWayland, as on a Wayland desktop.
    std::map<std::string, std::optional<std::string>> ClientEnvironment() const;
    // The seat's hands, one line of the module's: "move X Y", "click", "key CODE" (evdev), "close".
    bool Send(const std::string& line) const;
    // What the screen showed at its last repaint.
    std::optional<ScreenImage> Screen() const;

private:
    std::string directory_;
    std::string problem_;
    std::string xDisplay_;
    std::unique_ptr<ChildProcess> compositor_;
};

}  // namespace ravelton::testing
