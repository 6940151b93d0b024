// The window's own option, and that it does not go with the headless runner; the parser's
// refusals in the launcher's words.
#include <gtest/gtest.h>

#include "platform/frontend/launcher/options.h"

namespace ravelton::platform {
namespace {

// The accepted and refused rows bracket the range at both ends: 1 and 16 pass, 0 and 17 do not.
// "016" must come out as 16; read as octal it would be 14. With no option at all the scale is 0, a
// value the user cannot ask for, so 0 keeps meaning "not given".
TEST(LaunchOptionsTest, Scale) {
    const struct {
        std::vector<std::string> arguments;
        int exitCode;  // 0: parsed
        // Compared only where exitCode is 0; in the refused rows it is a filler.
        int scale;
    } cases[] = {
        {{}, 0, 0},
        {{"--scale", "3"}, 0, 3},
        {{"--scale", "1"}, 0, 1},
        {{"--scale", "016"}, 0, 16},
        {{"--scale", "0"}, 2, 0},
        {{"--scale", "17"}, 2, 0},
        {{"--scale", "two"}, 2, 0},
        {{"--headless", "--script", "x", "--scale", "2"}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        OptionsOutcome outcome = ParseOptions(c.arguments, "/");
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.message;
        if (c.exitCode == 0) {
            EXPECT_TRUE(outcome.options);
            // The expectation above does not stop the test, so this guard keeps an empty optional
            // from being dereferenced and lets the remaining rows run.
            if (outcome.options) {
                EXPECT_EQ(outcome.options->scale, c.scale);
            }
        } else {
            EXPECT_FALSE(outcome.options);
            // In the --headless row this also settles which option is blamed: --scale, not the
            // runner's own options.
            EXPECT_NE(outcome.message.find("--scale"), std::string::npos) << outcome.message;
        }
    }
}

// Each refusal names the option and what is wrong, an unknown one with the nearest known name.
TEST(LaunchOptionsTest, RefusalsSayWhatIsWrong) {
    // Rows hold the whole text after the program's prefix, so rewording a message, or changing the
    // value list it quotes, means changing the row too.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--read-onyl"}, "unknown option --read-onyl; did you mean --read-only? (ravelton --help lists the options)"},
        {{"--list-drive"}, "unknown option --list-drive; did you mean --list-drives? (ravelton --help lists the options)"},
        {{"--drvie", "C:=."}, "unknown option --drvie; did you mean --drive? (ravelton --help lists the options)"},
        {{"--head", "--script", "s"}, "unknown option --head; did you mean --headless? (ravelton --help lists the options)"},
        {{"--frobnicate=1"}, "unknown option --frobnicate; ravelton --help lists the options"},
        {{"-x"}, "unknown option -x; ravelton --help lists the options"},
        {{"--headless", "--script", "a", "--script", "b"}, "--script is given 2 times; it is taken once"},
        {{"--headless", "--script"}, "--script needs a value (FILE)"},
        {{"--video"}, "--video needs a value (vga|ega|cga)"},
        {{"--video", "vgx"}, "--video: 'vgx' is not one of vga, ega, cga"},
        {{"--read-only=maybe"}, "--read-only is a switch and takes no value, not 'maybe'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        OptionsOutcome outcome = ParseOptions(c.arguments, "/");
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.message, "ravelton: " + c.message);
    }
}

}  // namespace
}  // namespace ravelton::platform
