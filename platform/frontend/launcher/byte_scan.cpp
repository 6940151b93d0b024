#include "platform/frontend/launcher/byte_scan.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/storage/image_file.h"

namespace ravelton::platform {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr std::size_t kSector = ImageFile::kSectorSize;

}  // namespace

ScanCounts ScanBytes(const FindPattern& pattern, const ReadBytesAt& read, std::uint64_t begin, std::uint64_t end,
                     const std::function<void(std::uint64_t)>& hit, const DataRunFrom& dataRun) {
    ScanCounts counts;
    std::vector<std::uint8_t> buffer(kChunk);
    // A scanner sees one unbroken stretch of bytes; a skipped sector starts the next.
    std::optional<PatternScanner> scanner;
    scanner.emplace(pattern, begin);
    auto feed = [&](std::span<const std::uint8_t> bytes) {
        scanner->Feed(bytes);
        while (auto at = scanner->NextHit()) {
            ++counts.hits;
            hit(*at);
        }
    };
    // Zeros only can hold no hit of most patterns; then a hole's bytes but its edges are passed over.
    static constexpr std::array<std::uint8_t, 2 * kMaxPatternBytes> kZeros{};
    const bool skipHoles = dataRun && pattern.Length() > 0 && !pattern.MatchesAt(kZeros.data());
    const std::size_t edge = pattern.Length() - 1;
    std::uint64_t dataEnd = 0;
    // Chunks start on chunk boundaries of the object, so that device reads stay aligned.
    for (std::uint64_t at = begin; at < end;) {
        if (skipHoles && at >= dataEnd) {
            auto [first, last] = dataRun(at);
            first = std::clamp(first, at, end);
            dataEnd = std::clamp(last, first, end);
            if (first > at) {
                std::uint64_t hole = first - at;
                if (hole <= 2 * edge) {
                    feed(std::span(kZeros).first(static_cast<std::size_t>(hole)));
                } else {
                    // The hits that end in the hole's first bytes, then those that start in its last.
                    feed(std::span(kZeros).first(edge));
                    scanner.emplace(pattern, first - edge);
                    feed(std::span(kZeros).first(edge));
                }
                at = first;
            }
            if (at >= end) break;
        }
        std::uint64_t stop = std::min<std::uint64_t>(end, (at / kChunk + 1) * kChunk);
        if (skipHoles) stop = std::min(stop, dataEnd);
        std::span<std::uint8_t> chunk(buffer.data(), static_cast<std::size_t>(stop - at));
        std::int64_t got = read(at, chunk);
        if (got > 0) {
            feed(chunk.first(static_cast<std::size_t>(got)));
            at += static_cast<std::uint64_t>(got);
            continue;
        }
        if (got == 0) break;  // the object ended early (a file cut short under us)
        // Sector by sector through the chunk; a failing one is skipped.
        for (std::uint64_t s = at; s < stop;) {
            std::uint64_t next = std::min<std::uint64_t>(stop, (s / kSector + 1) * kSector);
            std::span<std::uint8_t> sector(buffer.data(), static_cast<std::size_t>(next - s));
            std::int64_t one = read(s, sector);
            if (one > 0) {
                feed(sector.first(static_cast<std::size_t>(one)));
                s += static_cast<std::uint64_t>(one);
                continue;
            }
            if (one == 0) {
                stop = s;
                end = s;
                break;
            }
            ++counts.unreadableSectors;
            s = next;
            scanner.emplace(pattern, s);
        }
        at = stop;
    }
    return counts;
}

}  // namespace ravelton::platform
