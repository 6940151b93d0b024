#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "hexedit/find_pattern.h"

namespace ravelton::platform {

// Reads bytes at an offset of what is searched: the count read (short only at the end), or
// -errno when the bytes cannot be read.
using ReadBytesAt = std::function<std::int64_t(std::uint64_t offset, std::span<std::uint8_t> into)>;

// The first run of data at or after an offset, [first, end), for a sparse file whose holes read
// as zeros; {offset, the object's end} where holes are not known.
using DataRunFrom = std::function<std::pair<std::uint64_t, std::uint64_t>(std::uint64_t offset)>;

struct ScanCounts {
    std::uint64_t hits = 0;
    std::uint64_t unreadableSectors = 0;  // skipped; a hit across one is not found
};

// Hands `hit` the offset of every hit of `pattern` in bytes `begin` .. `end` - 1, in order,
// reading them a chunk at a time (memory stays at one chunk whatever the size). A chunk that
// cannot be read is read again by 512-byte sector, and the sectors that still fail are
// skipped and counted. With `dataRun`, the holes of a sparse file are not read when the pattern
// cannot lie in zeros alone: only their edges are fed, for the hits across them.
ScanCounts ScanBytes(const FindPattern& pattern, const ReadBytesAt& read, std::uint64_t begin, std::uint64_t end,
                     const std::function<void(std::uint64_t)>& hit, const DataRunFrom& dataRun = {});

}  // namespace ravelton::platform
