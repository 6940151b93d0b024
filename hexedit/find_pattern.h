#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result/expected.h"

namespace ravelton {

// Why a typed pattern cannot be searched for. Empty asks for nothing (the editor does nothing);
// NotNumeric is a malformed "$" pattern (odd digit count, a character that is not hex or "??");
// TooLong is more than kMaxPatternBytes bytes.
enum class PatternError { Empty, NotNumeric, TooLong };

inline constexpr std::size_t kMaxPatternBytes = 32;

// What Find looks for: up to 32 bytes, each one exact, an ASCII letter in either case, or any.
// Typed as text (code page 437 bytes, matched byte for byte, ASCII letters in either case) or,
// after a leading "$", as hex pairs with optional blanks between them, "??" for any byte.
class FindPattern {
public:
    static platform::Expected<FindPattern, PatternError> Parse(std::string_view typed);

    std::size_t Length() const { return length_; }
    // The pattern as it was typed, for the trace and the next prompt.
    const std::string& Typed() const { return typed_; }
    // Whether the pattern lies at `at`, which has at least Length() bytes.
    bool MatchesAt(const std::uint8_t* at) const {
        for (std::size_t i = 0; i < length_; ++i)
            if ((at[i] & keep_[i]) != equal_[i]) return false;
        return true;
    }
    // The first position in `bytes` where the whole pattern lies.
    std::optional<std::size_t> FindIn(std::span<const std::uint8_t> bytes) const;

private:
    std::string typed_;
    std::size_t length_ = 0;
    // A byte matches position i when (byte & keep_[i]) == equal_[i]: keep 0xFF for an exact
    // byte, 0xDF for a letter in either case, 0 for any byte.
    std::array<std::uint8_t, kMaxPatternBytes> keep_{};
    std::array<std::uint8_t, kMaxPatternBytes> equal_{};
    // The position searched for first (the rarest byte in usual disk data), and the one or two
    // byte values it can have; none when every position is "??".
    std::optional<std::size_t> anchor_;
    std::array<std::uint8_t, 2> anchorValues_{};
    bool anchorFolds_ = false;
};

// Finds every hit of a pattern in an object read in successive chunks, hits that straddle two
// chunks included. Feed each chunk in order (each directly follows the previous one), then call
// NextHit until it says none; the chunk must stay alive until then. The scanner keeps the last
// Length()-1 bytes itself, so the caller need not overlap its reads. Hits are reported once each,
// by the absolute offset of their first byte, in increasing order (overlapping hits included).
class PatternScanner {
public:
    // `start` is the absolute offset of the first byte of the first chunk. The pattern must
    // outlive the scanner.
    PatternScanner(const FindPattern& pattern, std::uint64_t start);

    void Feed(std::span<const std::uint8_t> chunk);
    std::optional<std::uint64_t> NextHit();
    // The absolute offset just past the last byte fed.
    std::uint64_t End() const { return end_; }

private:
    const FindPattern* pattern_;
    std::uint64_t end_;
    std::span<const std::uint8_t> chunk_;
    std::size_t chunkPos_ = 0;
    std::array<std::uint8_t, kMaxPatternBytes - 1> tail_{};
    std::size_t tailLength_ = 0;
    // Hits that start in the kept tail and end in the chunk just fed.
    std::array<std::uint64_t, kMaxPatternBytes - 1> seamHits_{};
    std::size_t seamCount_ = 0;
    std::size_t seamNext_ = 0;
};

}  // namespace ravelton
