/*
 * Checks search patterns from typed text to reported hits. Parse turns the typed text into a
 * pattern or an error, FindIn gives the first hit in a single block, and PatternScanner takes the
 * same data in pieces through Feed and hands out hits through NextHit. The scanner's results are
 * compared with a plain search that tries each position, and each Feed is followed by NextHit
 * calls until none is left.
 */
#include "hexedit/find_pattern.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelton {
namespace {

using namespace std::literals;

// The span does not own its bytes, so the viewed string must outlive it. The length comes from the
// view, which keeps embedded NULs.
std::span<const std::uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

// Only for patterns expected to parse. The check is EXPECT_TRUE because gtest's ASSERT macros
// cannot be used in a function that returns a value.
FindPattern Parsed(std::string_view typed) {
    auto parsed = FindPattern::Parse(typed);
    EXPECT_TRUE(parsed) << typed;
    return *std::move(parsed);
}

TEST(FindPatternTest, MalformedPatternsAreRefused) {
    const struct {
        std::string typed;
        PatternError error;
    } cases[] = {
        {"", PatternError::Empty},
        {"$", PatternError::NotNumeric},
        {"$  ", PatternError::NotNumeric},
        {"$5", PatternError::NotNumeric},
        {"$55A", PatternError::NotNumeric},
        {"$5 5", PatternError::NotNumeric},
        {"$5G", PatternError::NotNumeric},
        {"$?5", PatternError::NotNumeric},
        {"$55,AA", PatternError::NotNumeric},
        {"$" + std::string(66, '0'), PatternError::TooLong},
        {std::string(33, 'x'), PatternError::TooLong},
    };
    for (const auto& c : cases) {
        auto parsed = FindPattern::Parse(c.typed);
        // Stops here on an unexpected success, since error() may only be read when there is no
        // value.
        ASSERT_FALSE(parsed) << c.typed;
        EXPECT_EQ(parsed.error(), c.error) << c.typed;
    }
    // The longest accepted patterns: 64 hex digits make 32 bytes, and text counts one byte a
    // character.
    EXPECT_EQ(Parsed("$" + std::string(64, 'f')).Length(), 32u);
    EXPECT_EQ(Parsed(std::string(32, 'x')).Length(), 32u);
}

TEST(FindPatternTest, FirstHitInBytes) {
    const struct {
        std::string_view typed;
        // Data with a NUL in it needs the sv suffix: without it "xMZ\x90\x00" would end after four
        // bytes, and the four-byte pattern could not fit at 1.
        std::string_view bytes;
        std::optional<std::size_t> at;
    } cases[] = {
        {"HELLO", "say hello world", 4},
        {"hello", "say HeLLo world", 4},
        {"hello", "say hell0 world", std::nullopt},
        {"Hello", "hello", 0},
        {"Hello", "hell", std::nullopt},
        {"a1", "A1", 0},
        // Only ASCII letters fold: '@' is not '`', nor [ {, nor the code page's accents.
        {"@", "`", std::nullopt},
        {"[", "{", std::nullopt},
        {"\x84", "\x8E", std::nullopt},
        {"\x84x", "ab\x84X", 2},
        {"$55AA", "\x55\x55\xAA", 1},
        {"$55aa", "\x55\xaa", 0},
        {"$ 4D 5A ?? 00 ", "xMZ\x90\x00"sv, 1},
        {"$4D5A??00", "MZ\x90\x01MZ\x00"sv, std::nullopt},
        {"$4D5A??00", "MZ\x90\x01MZ\x00\x00"sv, 4},
        // Hex is exact: 'm' is not 'M'.
        {"$4D", "m", std::nullopt},
        {"$????", "ab", 0},
        {"$????", "a", std::nullopt},
        {"$00", "abc\0"sv, 3},
        {"end", "the very end", 9},
        {"$FF ?? FF", "\xFF\xFF\xFF\xFF", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Parsed(c.typed).FindIn(Bytes(c.bytes)), c.at) << c.typed << " in " << c.bytes;
}

std::vector<std::uint64_t> AllHitsByHand(const FindPattern& p, const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint64_t> hits;
    // Adding the length to i, rather than subtracting it from the size, avoids unsigned wraparound
    // when the pattern is longer than the data.
    for (std::size_t i = 0; i + p.Length() <= bytes.size(); ++i)
        if (p.MatchesAt(bytes.data() + i)) hits.push_back(i);
    return hits;
}

// Every hit once, whatever the chunk sizes, hits across a seam and overlapping hits included.
TEST(FindPatternTest, ScannerFindsHitsAcrossChunks) {
    std::vector<std::uint8_t> bytes;
    // A fixed seed gives the same bytes on each run, and six possible values make hits frequent.
    // The choice uses the upper bits because the low bits of such a generator repeat quickly.
    std::uint32_t x = 12345;
    for (int i = 0; i < 700; ++i) {
        x = x * 1103515245u + 12345u;
        bytes.push_back(static_cast<std::uint8_t>("aAbB\x55\xAA"[(x >> 16) % 6]));
    }
    for (std::string_view typed : {"ab", "AbBa", "$55AA55", "$55??AA", "a", "$??", "$AA ?? ?? ?? ?? 55", "aaaa"}) {
        const FindPattern p = Parsed(typed);
        const auto expected = AllHitsByHand(p, bytes);
        // Without a hit to find, the comparison below would prove little.
        ASSERT_FALSE(expected.empty()) << typed;
        for (std::size_t chunk : {1u, 2u, 3u, 5u, 31u, 64u, 700u}) {
            // The scanner counts from a base of 1000, so a hit on the first byte is reported as
            // 1000 and End() is 1700 after all 700 bytes.
            PatternScanner scanner(p, 1000);
            std::vector<std::uint64_t> hits;
            for (std::size_t at = 0; at < bytes.size(); at += chunk) {
                scanner.Feed(std::span(bytes).subspan(at, std::min(chunk, bytes.size() - at)));
                while (auto hit = scanner.NextHit()) hits.push_back(*hit - 1000);
            }
            EXPECT_EQ(hits, expected) << typed << " in chunks of " << chunk;
            EXPECT_EQ(scanner.End(), 1000 + bytes.size());
        }
    }
}

TEST(FindPatternTest, LongestPatternAcrossASeamAtTheVeryEnd) {
    std::vector<std::uint8_t> bytes(100, 0);
    // The values 1 to 32 fill positions 68 to 99, so the pattern ends on the last byte.
    for (int i = 0; i < 32; ++i) bytes[68 + i] = static_cast<std::uint8_t>(i + 1);
    std::string typed = "$";
    for (int i = 0; i < 32; ++i) typed += "0123456789ABCDEF"[(i + 1) / 16], typed += "0123456789ABCDEF"[(i + 1) % 16];
    const FindPattern p = Parsed(typed);
    PatternScanner scanner(p, 0);
    // The first 69 bytes hold just the pattern's first byte. The scanner has to carry it over to
    // report 68 once the other 31 arrive.
    scanner.Feed(std::span(bytes).first(69));
    EXPECT_EQ(scanner.NextHit(), std::nullopt);
    scanner.Feed(std::span(bytes).subspan(69));
    EXPECT_EQ(scanner.NextHit(), 68u);
    EXPECT_EQ(scanner.NextHit(), std::nullopt);
}

}  // namespace
}  // namespace ravelton
