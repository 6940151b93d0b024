/*
 * Checks how a result that is either a value or a reason behaves, above all when TRY unwraps it
 * inside a function that returns such a result itself. Parse is the common source of values and
 * failures; the small functions over it pass its failure up in different settings, and the tests
 * look at what reaches the outermost caller.
 */
#include "platform/result/expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ravelton::platform {
namespace {

enum class Code { NotFound = 2, Denied = 5 };

Expected<int, Code> Parse(const std::string& text) {
    if (text.empty()) return Fail(Code::NotFound);
    if (text == "x") return Fail(Code::Denied);
    return std::stoi(text);
}

Expected<int, Code> Doubled(const std::string& text) {
    // On failure TRY returns from Doubled here, so the multiplication needs no check: "21" gives
    // 42, "" gives NotFound.
    const int value = TRY(Parse(text));
    return value * 2;
}

Expected<void, Code> Check(const std::string& text) {
    TRY(Parse(text));
    return {};
}

// A failure of one type passed up as another made from it, as storage's codes become a message.
Expected<std::string, std::string> Described(const std::string& text) {
    // The lambda already has the outer error type, so TRY can pass its string up as it is: "x" is
    // Denied, which becomes "code 5".
    auto check = [&]() -> Expected<int, std::string> {
        auto parsed = Parse(text);
        if (!parsed) return Fail("code " + std::to_string(static_cast<int>(parsed.error())));
        return *parsed;
    };
    return std::to_string(TRY(check()));
}

TEST(Expected, TryGivesTheValueOrPassesTheFailureUp) {
    EXPECT_EQ(*Doubled("21"), 42);
    ASSERT_FALSE(Doubled(""));
    EXPECT_EQ(Doubled("").error(), Code::NotFound);
    EXPECT_EQ(Doubled("x").error(), Code::Denied);
    EXPECT_TRUE(Check("1"));
    EXPECT_EQ(Check("x").error(), Code::Denied);
    EXPECT_EQ(*Described("7"), "7");
    EXPECT_EQ(Described("x").error(), "code 5");
}

TEST(Expected, AValueAndAReasonOfOneTypeStayApart) {
    Expected<std::string, std::string> value = std::string("done");
    Expected<std::string, std::string> failure = Fail(std::string("done"));
    EXPECT_TRUE(value);
    EXPECT_FALSE(failure);
    EXPECT_EQ(failure.error(), "done");
    EXPECT_EQ(failure.value_or("other"), "other");
}

TEST(Expected, MoveOnlyValuesPassThroughTry) {
    auto make = [](bool ok) -> Expected<std::unique_ptr<int>, Code> {
        if (!ok) return Fail(Code::Denied);
        return std::make_unique<int>(3);
    };
    // A unique_ptr cannot be copied, so this compiles only if TRY moves the value out.
    auto pass = [&](bool ok) -> Expected<std::unique_ptr<int>, Code> { return TRY(make(ok)); };
    EXPECT_EQ(**pass(true), 3);
    EXPECT_EQ(pass(false).error(), Code::Denied);
}

}  // namespace
}  // namespace ravelton::platform
