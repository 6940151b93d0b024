#include "platform/frontend/launcher/byte_scan.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ravelton::platform {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr std::size_t kSector = 512;

}  // namespace

ScanCounts ScanBytes(const FindPattern& pattern, const ReadBytesAt& read, std::uint64_t begin, std::uint64_t end,
                     const std::function<void(std::uint64_t)>& hit) {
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
    // Chunks start on chunk boundaries of the object, so that device reads stay aligned.
    for (std::uint64_t at = begin; at < end;) {
        std::uint64_t stop = std::min<std::uint64_t>(end, (at / kChunk + 1) * kChunk);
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
