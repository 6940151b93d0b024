// The speaker on a sound output: opened by the first sound, closed again once it has been quiet,
// so that a silent speaker keeps no sound thread awake. SDL's file output into /dev/null stands
// in for a sound card.
#include "platform/frontend/sdl/sdl_speaker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace ravelton::platform {
namespace {

using namespace std::chrono_literals;

// Asks the speaker to settle as a waiting front-end would, until it has closed its output.
std::chrono::steady_clock::duration TimeToClose(SdlSpeaker& speaker) {
    const auto start = std::chrono::steady_clock::now();
    while (auto again = speaker.Settle()) {
        if (std::chrono::steady_clock::now() - start > 5s) break;
        std::this_thread::sleep_for(*again);
    }
    return std::chrono::steady_clock::now() - start;
}

TEST(SdlSpeaker, OpensItsOutputForASoundAndClosesItOnceQuiet) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    SdlSpeaker speaker;
    EXPECT_FALSE(speaker.OutputOpen());
    EXPECT_FALSE(speaker.Settle());
    speaker.Tone(0);
    EXPECT_FALSE(speaker.OutputOpen()) << "silence opens nothing";

    speaker.Tone(1000);
    ASSERT_TRUE(speaker.OutputOpen()) << SDL_GetError();
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(speaker.Settle()) << "a tone still sounding keeps it open";
    speaker.Tone(0);
    const auto quiet = TimeToClose(speaker);
    EXPECT_FALSE(speaker.OutputOpen());
    EXPECT_GE(quiet, 900ms) << "a chirp's next tone would find it closed";
    EXPECT_LT(quiet, 2s);

    // The bell opens it again and keeps it open while it rings.
    speaker.Bell();
    EXPECT_TRUE(speaker.OutputOpen());
    EXPECT_GE(TimeToClose(speaker), 1s);
    EXPECT_FALSE(speaker.OutputOpen());
}

}  // namespace
}  // namespace ravelton::platform
