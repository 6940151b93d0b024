#include "platform/devices/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace ravelton::platform {
namespace {

constexpr int kCellWidth = 8;

bool Ink(std::span<const std::uint8_t> rows, int x, int y) { return (rows[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0; }

// The rows and columns that hold ink, inclusive; empty() for a blank glyph.
struct Box {
    int top = 1000, bottom = -1, left = 1000, right = -1;
    bool empty() const { return bottom < 0; }
};

Box InkBox(std::span<const std::uint8_t> rows) {
    Box box;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
            if (!Ink(rows, x, y)) continue;
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
        }
    }
    return box;
}

std::vector<std::uint8_t> Rows(int height, std::uint8_t code) {
    const auto rows = GlyphRows(height, code);
    return {rows.begin(), rows.end()};
}

class FontTest : public ::testing::TestWithParam<int> {
protected:
    int height() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(CellHeights, FontTest, ::testing::Values(8, 14, 16),
                         [](const auto& info) { return "Rows" + std::to_string(info.param); });

TEST_P(FontTest, EveryGlyphHasOneByteARow) {
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(GlyphRows(height(), static_cast<std::uint8_t>(code)).size(), static_cast<std::size_t>(height())) << code;
    }
}

TEST_P(FontTest, FullBlockFillsTheCell) { EXPECT_EQ(Rows(height(), 219), std::vector<std::uint8_t>(height(), 0xFF)); }

TEST_P(FontTest, OnlyNulSpaceAndNoBreakSpaceAreBlank) {
    // The graphic forms of 1..31 and 127 must be drawn, not taken for control codes.
    for (int code = 0; code < 256; ++code) {
        const bool blank = InkBox(GlyphRows(height(), static_cast<std::uint8_t>(code))).empty();
        EXPECT_EQ(blank, code == 0 || code == 32 || code == 255) << "code " << code;
    }
}

TEST_P(FontTest, NoTwoCodesShareAGlyph) {
    for (int a = 1; a < 256; ++a) {
        for (int b = a + 1; b < 256; ++b) {
            if (a == 32 || b == 32 || b == 255) continue;
            EXPECT_NE(Rows(height(), static_cast<std::uint8_t>(a)), Rows(height(), static_cast<std::uint8_t>(b)))
                << "codes " << a << " and " << b;
        }
    }
}

TEST_P(FontTest, CapitalAIsUprightAndSymmetric) {
    const auto rows = GlyphRows(height(), 'A');
    const Box box = InkBox(rows);
    ASSERT_FALSE(box.empty());
    EXPECT_GE(box.bottom - box.top + 1, height() / 2);
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            EXPECT_EQ(Ink(rows, x, y), Ink(rows, box.left + box.right - x, y)) << x << "," << y;
        }
    }
    // Pointed at the top, open legs at the bottom.
    EXPECT_FALSE(Ink(rows, box.left, box.top));
    EXPECT_TRUE(Ink(rows, box.left, box.bottom));
    EXPECT_TRUE(Ink(rows, box.right, box.bottom));
}

TEST_P(FontTest, GlyphsSitOnTheBaseline) {
    // A glyph set too high or too low in the cell shows here: 'p' hangs below 'A' yet inside the
    // cell, and the ring of a capital A reaches the top row without being cut off.
    const Box capital = InkBox(GlyphRows(height(), 'A'));
    const Box descender = InkBox(GlyphRows(height(), 'p'));
    const Box accented = InkBox(GlyphRows(height(), 0x8F));  // capital A with ring
    EXPECT_GT(descender.bottom, capital.bottom);
    EXPECT_LE(descender.bottom, height() - 1);
    EXPECT_EQ(accented.top, 0);
    EXPECT_EQ(accented.bottom, capital.bottom);
}

struct BoxPiece {
    std::uint8_t code;
    bool up, down, left, right;  // which cell edges the lines reach
};

TEST_P(FontTest, BoxDrawingReachesTheCellEdges) {
    constexpr BoxPiece kPieces[] = {
        {196, false, false, true, true}, {179, true, true, false, false}, {197, true, true, true, true},
        {218, false, true, false, true}, {191, false, true, true, false}, {192, true, false, false, true},
        {217, true, false, true, false}, {195, true, true, false, true},  {180, true, true, true, false},
        {194, false, true, true, true},  {193, true, false, true, true},  {205, false, false, true, true},
        {186, true, true, false, false}, {206, true, true, true, true},   {201, false, true, false, true},
        {188, true, false, true, false},
    };
    const int last = height() - 1;
    for (const BoxPiece& piece : kPieces) {
        const auto rows = GlyphRows(height(), piece.code);
        bool leftEdge = false;
        bool rightEdge = false;
        for (int y = 0; y < height(); ++y) {
            leftEdge = leftEdge || Ink(rows, 0, y);
            rightEdge = rightEdge || Ink(rows, kCellWidth - 1, y);
        }
        EXPECT_EQ(rows[0] != 0, piece.up) << "code " << int{piece.code};
        EXPECT_EQ(rows[static_cast<std::size_t>(last)] != 0, piece.down) << "code " << int{piece.code};
        EXPECT_EQ(leftEdge, piece.left) << "code " << int{piece.code};
        EXPECT_EQ(rightEdge, piece.right) << "code " << int{piece.code};
    }
}

TEST_P(FontTest, BoxLinesJoinUpAcrossGlyphs) {
    // A horizontal line is one full row, at the row where the cross has its full row; a vertical
    // line sits in the cross's columns, so frames drawn from pieces meet without steps.
    const auto horizontal = GlyphRows(height(), 196);
    const auto vertical = GlyphRows(height(), 179);
    const auto cross = GlyphRows(height(), 197);
    for (int y = 0; y < height(); ++y) {
        EXPECT_TRUE(horizontal[y] == 0 || horizontal[y] == 0xFF) << y;
        EXPECT_EQ(horizontal[y] == 0xFF, cross[y] == 0xFF) << y;
        EXPECT_EQ(vertical[y], vertical[0]) << y;
    }
    EXPECT_EQ(cross[0], vertical[0]);
}

TEST_P(FontTest, Code249IsASmallCentredDot) {
    const Box dot = InkBox(GlyphRows(height(), 249));
    ASSERT_FALSE(dot.empty());
    EXPECT_LE(dot.right - dot.left + 1, 2);
    EXPECT_LE(dot.bottom - dot.top + 1, 2);
    EXPECT_NEAR((dot.left + dot.right) / 2.0, (kCellWidth - 1) / 2.0, 0.5);
    EXPECT_NEAR((dot.top + dot.bottom) / 2.0, (height() - 1) / 2.0, 1.0);
}

TEST(FontSizes, EachHeightHasItsOwnFont) {
    // The capital grows with the cell: the three tables come from three fonts, not one cropped.
    const auto capitalHeight = [](int height) {
        const Box box = InkBox(GlyphRows(height, 'A'));
        return box.bottom - box.top + 1;
    };
    EXPECT_LT(capitalHeight(8), capitalHeight(14));
    EXPECT_LT(capitalHeight(14), capitalHeight(16));
    const auto ega = GlyphRows(14, 'A');
    const auto vga = GlyphRows(16, 'A');
    EXPECT_FALSE(std::equal(ega.begin(), ega.end(), vga.begin()));
}

TEST(FontSizes, OtherHeightsUseTheVgaFont) {
    for (const int height : {0, 9, 12, 15, 17, -1}) {
        EXPECT_EQ(Rows(height, 'A'), Rows(16, 'A')) << height;
    }
}

}  // namespace
}  // namespace ravelton::platform
