// The window opened at the first call that needs it: when none can be opened, the run ends there
// and the front-end says why, for the runner to tell the user.
#include "platform/frontend/sdl/deferred_window.h"

#include <gtest/gtest.h>

#include "platform/frontend/sdl/environment.h"
#include "platform/machine/run_end.h"

namespace ravelton::platform {
namespace {

TEST(DeferredWindowTest, AWindowThatCannotBeOpenedEndsTheRunWithWhy) {
    // No video driver SDL could start for the window it would make.
    EnvironmentOverride driver("SDL_VIDEODRIVER", "none-such");
    DeferredWindow window("Deferred window test", 1);
    ASSERT_TRUE(window.Opened()) << "nothing is opened before it is needed";
    window.Tone(0);  // silence before there is a window needs none
    ASSERT_TRUE(window.Opened());
    try {
        window.Bell();
        ADD_FAILURE() << "the run went on without a window";
    } catch (const ProgramTerminated& end) {
        EXPECT_EQ(end.exitCode, kExitNoWindow);
    }
    ASSERT_FALSE(window.Opened());
    EXPECT_FALSE(window.Opened().error().empty()) << "SDL's reason";
}

}  // namespace
}  // namespace ravelton::platform
