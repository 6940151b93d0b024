// The window on a machine without a sound output: the About card's chirp is silence, on
// standard error too. ALSA is given a configuration without any device, as on such a machine.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/fixtures/disk_images.h"
#include "tests/support/xvfb_display.h"

namespace ravelton::testing {
namespace {

using namespace std::chrono_literals;

TEST(SoundOutput, NoSoundDeviceSaysNothingOnStandardError) {
    XvfbDisplay display(800, 600);
    if (!display.Ready()) GTEST_SKIP() << "Xvfb cannot start here: " << display.Problem();
    ImageDirectory dir;
    std::ofstream(dir.Path("alsa.conf")) << "# no cards, no default device\n";
    std::string trace = dir.Path("trace.txt"), err = dir.Path("stderr.txt");
    ChildProcess ravelton({RAVELTON_BINARY, "--scale", "1", "--trace", trace, "--drive", "C:=" + dir.Path("")},
                          {{{"DISPLAY", display.Name()},
                            {"WAYLAND_DISPLAY", std::nullopt},
                            {"SDL_AUDIODRIVER", "alsa"},
                            {"ALSA_CONFIG_PATH", dir.Path("alsa.conf")}},
                           "/dev/null",
                           err});
    // The chirp is traced as it is played; the output is tried then.
    auto end = std::chrono::steady_clock::now() + 30s;
    while (ReadText(trace).find("chirp") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    ASSERT_NE(ReadText(trace).find("chirp"), std::string::npos) << ReadText(err);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(ReadText(err), "");
}

}  // namespace
}  // namespace ravelton::testing
