#include "hexedit/find_pattern.h"

#include <algorithm>
#include <cstring>

namespace ravelton {

namespace {

// Bytes that fill disks and memory, most common first: blank and erased space, text, then the
// digits and line ends. Any other byte counts as rare. The anchor is the rarest byte of the
// pattern, so memchr stops seldom.
constexpr std::string_view kCommonBytes{
    "\x00\xFF\x20\xF6\x01\x02"
    "etaoinsrhldcumfpgwybvkxjqz"
    "ETAOINSRHLDCUMFPGWYBVKXJQZ"
    "0123456789\r\n.,",
    6 + 26 + 26 + 14};

constexpr std::array<std::uint8_t, 256> kCommonness = [] {
    std::array<std::uint8_t, 256> rank{};
    for (std::size_t i = 0; i < kCommonBytes.size(); ++i)
        rank[static_cast<std::uint8_t>(kCommonBytes[i])] = static_cast<std::uint8_t>(kCommonBytes.size() - i);
    return rank;
}();

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

}  // namespace

platform::Expected<FindPattern, PatternError> FindPattern::Parse(std::string_view typed) {
    FindPattern p;
    p.typed_ = std::string(typed);
    auto add = [&p](std::uint8_t keep, std::uint8_t equal) {
        if (p.length_ == kMaxPatternBytes) return false;
        p.keep_[p.length_] = keep;
        p.equal_[p.length_] = equal;
        ++p.length_;
        return true;
    };
    if (typed.empty()) return platform::Fail(PatternError::Empty);
    if (typed.front() == '$') {
        std::string_view digits = typed.substr(1);
        std::size_t i = 0;
        while (i < digits.size()) {
            if (digits[i] == ' ' || digits[i] == '\t') {
                ++i;
                continue;
            }
            if (i + 1 >= digits.size()) return platform::Fail(PatternError::NotNumeric);
            const char a = digits[i], b = digits[i + 1];
            bool added;
            if (a == '?' && b == '?') {
                added = add(0, 0);
            } else {
                const int hi = HexDigit(a), lo = HexDigit(b);
                if (hi < 0 || lo < 0) return platform::Fail(PatternError::NotNumeric);
                added = add(0xFF, static_cast<std::uint8_t>(hi * 16 + lo));
            }
            if (!added) return platform::Fail(PatternError::TooLong);
            i += 2;
        }
        if (p.length_ == 0) return platform::Fail(PatternError::NotNumeric);
    } else {
        for (char c : typed) {
            const auto b = static_cast<std::uint8_t>(c);
            const bool added = IsLetter(b) ? add(0xDF, b & 0xDF) : add(0xFF, b);
            if (!added) return platform::Fail(PatternError::TooLong);
        }
    }
    int best = 1 << 30;
    for (std::size_t i = 0; i < p.length_; ++i) {
        if (p.keep_[i] == 0) continue;
        const bool folds = p.keep_[i] == 0xDF;
        const std::uint8_t upper = p.equal_[i];
        const std::uint8_t lower = folds ? static_cast<std::uint8_t>(upper | 0x20) : upper;
        // A letter costs two scans, so it anchors only when it is much rarer.
        const int cost = folds ? kCommonness[upper] + kCommonness[lower] + 40 : kCommonness[upper];
        if (cost < best) {
            best = cost;
            p.anchor_ = i;
            p.anchorValues_ = {upper, lower};
            p.anchorFolds_ = folds;
        }
    }
    return p;
}

std::optional<std::size_t> FindPattern::FindIn(std::span<const std::uint8_t> bytes) const {
    if (bytes.size() < length_) return std::nullopt;
    if (!anchor_) return 0;
    const std::uint8_t* const begin = bytes.data();
    const std::size_t a = *anchor_;
    // The anchor of a hit at position s lies at s + a; hits start at 0 .. size - length.
    const std::uint8_t* scan = begin + a;
    const std::uint8_t* const scanEnd = begin + (bytes.size() - length_) + a + 1;
    if (!anchorFolds_) {
        while (scan < scanEnd) {
            const auto* hit =
                static_cast<const std::uint8_t*>(std::memchr(scan, anchorValues_[0], static_cast<std::size_t>(scanEnd - scan)));
            if (hit == nullptr) return std::nullopt;
            if (MatchesAt(hit - a)) return static_cast<std::size_t>(hit - a - begin);
            scan = hit + 1;
        }
        return std::nullopt;
    }
    // Either case of a letter: the nearer of the next upper and the next lower one, each found
    // by its own memchr and kept until passed.
    auto next = [scanEnd](const std::uint8_t* from, std::uint8_t value) {
        if (from >= scanEnd) return scanEnd;
        const auto* hit = static_cast<const std::uint8_t*>(std::memchr(from, value, static_cast<std::size_t>(scanEnd - from)));
        return hit == nullptr ? scanEnd : hit;
    };
    const std::uint8_t* upper = next(scan, anchorValues_[0]);
    const std::uint8_t* lower = next(scan, anchorValues_[1]);
    while (true) {
        const std::uint8_t* hit = std::min(upper, lower);
        if (hit == scanEnd) return std::nullopt;
        if (MatchesAt(hit - a)) return static_cast<std::size_t>(hit - a - begin);
        if (hit == upper) upper = next(hit + 1, anchorValues_[0]);
        else lower = next(hit + 1, anchorValues_[1]);
    }
}

PatternScanner::PatternScanner(const FindPattern& pattern, std::uint64_t start) : pattern_(&pattern), end_(start) {}

void PatternScanner::Feed(std::span<const std::uint8_t> chunk) {
    const std::size_t keep = pattern_->Length() - 1;
    // The seam: the kept tail followed by the chunk's first bytes. Only hits that start in the
    // tail are taken here; the rest are the chunk's own.
    seamCount_ = 0;
    seamNext_ = 0;
    if (tailLength_ > 0) {
        std::array<std::uint8_t, 2 * kMaxPatternBytes> seam{};
        const std::size_t head = std::min(keep, chunk.size());
        std::memcpy(seam.data(), tail_.data(), tailLength_);
        if (head > 0) std::memcpy(seam.data() + tailLength_, chunk.data(), head);
        const std::size_t seamLength = tailLength_ + head;
        const std::uint64_t seamStart = end_ - tailLength_;
        for (std::size_t i = 0; i < tailLength_ && i + pattern_->Length() <= seamLength; ++i)
            if (pattern_->MatchesAt(seam.data() + i)) seamHits_[seamCount_++] = seamStart + i;
        // A chunk shorter than the tail leaves part of the old tail kept.
        if (chunk.size() < keep) {
            const std::size_t kept = std::min(keep, seamLength);
            std::memcpy(tail_.data(), seam.data() + seamLength - kept, kept);
            tailLength_ = kept;
        }
    } else if (chunk.size() < keep) {
        std::memcpy(tail_.data(), chunk.data(), chunk.size());
        tailLength_ = chunk.size();
    }
    if (chunk.size() >= keep && keep > 0) {
        std::memcpy(tail_.data(), chunk.data() + chunk.size() - keep, keep);
        tailLength_ = keep;
    }
    chunk_ = chunk;
    chunkPos_ = 0;
    end_ += chunk.size();
}

std::optional<std::uint64_t> PatternScanner::NextHit() {
    if (seamNext_ < seamCount_) return seamHits_[seamNext_++];
    if (chunkPos_ >= chunk_.size()) return std::nullopt;
    const auto at = pattern_->FindIn(chunk_.subspan(chunkPos_));
    if (!at) {
        chunkPos_ = chunk_.size();
        return std::nullopt;
    }
    const std::size_t hit = chunkPos_ + *at;
    chunkPos_ = hit + 1;
    return end_ - chunk_.size() + hit;
}

}  // namespace ravelton
