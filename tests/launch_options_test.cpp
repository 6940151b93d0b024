// The window's own option, and that it does not go with the headless runner.
#include <gtest/gtest.h>

#include "platform/frontend/launcher/options.h"

namespace ravelton::platform {
namespace {

TEST(LaunchOptionsTest, Scale) {
    const struct {
        std::vector<std::string> arguments;
        int exitCode;  // 0: parsed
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
            if (outcome.options) {
                EXPECT_EQ(outcome.options->scale, c.scale);
            }
        } else {
            EXPECT_FALSE(outcome.options);
            EXPECT_NE(outcome.message.find("--scale"), std::string::npos) << outcome.message;
        }
    }
}

}  // namespace
}  // namespace ravelton::platform
