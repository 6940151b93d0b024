#include "ui/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace ravelton {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(NumbersTest, DecimalText) {
    const struct {
        std::int32_t n;
        const char* text;
    } cases[] = {
        {0, "0"}, {-1, "-1"}, {7, "7"}, {655360, "655360"}, {kMax, "2147483647"}, {kMin, "-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecimalText(c.n), c.text) << c.n;
}

TEST(NumbersTest, RealText) {
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {655360, "655360"},
        {4194304, "4194304"},
        {4294967295.0, "4294967295"},
        {0.5, "0.5"},
        {-0.25, "-0.25"},
        {12.9, "12.9"},
        {0.1 + 0.2, "0.3"},                // binary noise beyond 15 digits
        {2.0 / 3.0, "0.666666666666667"},  // rounded in the 15th digit
        {123456789012.345, "123456789012.345"},
        {999999999999.0, "999999999999"},  // last plain whole number
        {1e12, "1E+12"},
        {999999999999.9999, "1E+12"},  // rounding moves it across the boundary
        {1.23456789012345e13, "1.23456789012345E+13"},
        {-2.5e100, "-2.5E+100"},
        {1e-5, "0.00001"},  // smallest plain exponent
        {9.9999999999999999e-6, "0.00001"},
        {1e-6, "1E-06"},
        {-1.5e-7, "-1.5E-07"},
        {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {kNaN, "NaN"},
        {kInf, "Inf"},
        {-kInf, "-Inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(RealText(c.x), c.text) << c.x;

    // Across both notations the text reads back as the same number.
    for (int k = -20; k <= 20; ++k) {
        const double x = -1.23456789012345 * std::pow(10.0, k);
        const std::string text = RealText(x);
        EXPECT_DOUBLE_EQ(TextValue(text), x) << text;
        EXPECT_EQ(NumberLength(text), static_cast<int>(text.size())) << text;
    }
}

TEST(NumbersTest, HexText) {
    const struct {
        std::uint32_t n;
        const char* text;
    } cases[] = {
        {0, "0"}, {0xF, "F"}, {255, "FF"}, {0x1000, "1000"}, {0xABCDEF01, "ABCDEF01"}, {0xFFFFFFFF, "FFFFFFFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(HexText(c.n), c.text) << c.n;
}

TEST(NumbersTest, HexTextWithWidth) {
    const struct {
        std::uint32_t n;
        int width;
        const char* text;
    } cases[] = {
        {255, 2, "FF"},  {255, 8, "000000FF"},           {4096, 2, "00"},     {0, 1, "0"}, {0, 4, "0000"},
        {0xABC, 1, "C"}, {0xFFFFFFFF, 10, "00FFFFFFFF"}, {0x12345678, 0, ""}, {1, -3, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HexText(c.n, c.width), c.text) << c.n << " width " << c.width;
}

// TextValue and NumberLength read the same syntax, so they share the cases.
const struct NumberCase {
    const char* text;
    double value;
    int length;
} kNumberCases[] = {
    // $ hex: 8 significant digits at most, leading zeros free.
    {"$ff", 255, 3},
    {"$FFFFFFFF", 4294967295.0, 9},
    {"$123456789", 0x12345678, 9},
    {"$000000001FF", 0x1FF, 12},
    {"$", 0, 0},
    {"$g", 0, 0},
    {"$ ff", 0, 0},
    // % binary: 32 significant digits at most.
    {"%101", 5, 4},
    {"%102", 2, 3},
    {"%11111111111111111111111111111111", 4294967295.0, 33},
    {"%111111111111111111111111111111111", 4294967295.0, 33},
    {"%", 0, 0},
    // & with a base letter, otherwise hex.
    {"&ff", 255, 3},
    {"&b", 11, 2},
    {"&HFF", 255, 4},
    {"&h1g", 1, 3},
    {"&X101", 5, 5},
    {"&O17", 15, 4},
    {"&q777", 511, 5},
    {"&O37777777777", 4294967295.0, 13},
    {"&O40000000000", 536870912, 12},  // the 11th digit would pass 32 bits
    {"&o8", 0, 0},
    {"&H", 0, 0},
    {"&x", 0, 0},
    {"&", 0, 0},
    {"&G", 0, 0},
    // Decimal.
    {"1f", 1, 1},
    {"12.9", 12.9, 4},
    {"  42", 42, 4},
    {"\t 7x", 7, 3},
    {"-5", -5, 2},
    {"+5", 5, 2},
    {"-.5", -0.5, 3},
    {"5.", 5, 2},
    {"1,5", 1, 1},
    {"0x10", 0, 1},
    {"4294967296", 4294967296.0, 10},
    {"123456789012345678901234567890", 1.2345678901234568e29, 30},
    {"1e3", 1000, 3},
    {"1E+3", 1000, 4},
    {"2.5d-2", 0.025, 6},
    {".5D1", 5, 4},
    {"1e", 1, 1},
    {"1e+", 1, 1},
    {"1ex", 1, 1},
    {"1e-x", 1, 1},
    {"1e999", kInf, 5},
    {"-1e999", -kInf, 6},
    {"1e-999", 0, 6},
    {"0.000000000000000000001e-400", 0, 28},
    {"-", 0, 0},
    {".", 0, 0},
    {"-.", 0, 0},
    {"- 5", 0, 0},
    // No number at all.
    {"", 0, 0},
    {"   ", 0, 0},
    {"abc", 0, 0},
    {"\xB0"
     "1",
     0, 0},
};

TEST(NumbersTest, TextValue) {
    for (const auto& c : kNumberCases) EXPECT_EQ(TextValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumbersTest, NumberLength) {
    for (const auto& c : kNumberCases) EXPECT_EQ(NumberLength(c.text), c.length) << '"' << c.text << '"';
}

TEST(NumbersTest, TruncToInt32) {
    const struct {
        double x;
        std::int32_t n;
    } cases[] = {
        {12.9, 12},
        {-12.9, -12},
        {0.99, 0},
        {-0.99, 0},
        {2147483647.9, kMax},
        {2147483648.0, kMax},
        {4294967295.0, kMax},
        {kInf, kMax},
        {-2147483647.5, -2147483647},
        {-2147483648.9, kMin},
        {-1e300, kMin},
        {-kInf, kMin},
        {kNaN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TruncToInt32(c.x), c.n) << c.x;
}

}  // namespace
}  // namespace ravelton
