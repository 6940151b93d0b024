#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/storage/block_device.h"
#include "platform/storage/boot_sector.h"

namespace ravelton::platform {

// What one FAT entry says about the cluster after it.
struct FatEntry {
    enum class Kind {
        Free,     // 0: nothing follows, the cluster is not in use
        Next,     // a cluster in 2 .. max
        End,      // end of the chain
        Bad,      // a marked bad cluster
        Invalid,  // 1, or a value past the last cluster that is neither bad nor an end
    };
    Kind kind = Kind::Free;
    std::uint32_t next = 0;  // the value, masked to 28 bits on FAT32
};

// Why a chain walk stopped short.
enum class ChainFault { None, BrokenLink, Loop, DiskFailed };

struct ChainEnd {
    ChainFault fault = ChainFault::None;
    std::uint32_t clusters = 0;  // clusters visited
    DiskError disk;              // DiskFailed
};

// Consecutive clusters of a chain, `count` of them from `first`.
struct ClusterRun {
    std::uint32_t first = 0, count = 0;
    bool operator==(const ClusterRun&) const = default;
};

// Adds `cluster` at the end of `runs`, lengthening the last run when it follows it.
inline void AppendCluster(std::vector<ClusterRun>& runs, std::uint32_t cluster) {
    if (!runs.empty() && runs.back().first + runs.back().count == cluster) {
        ++runs.back().count;
        return;
    }
    runs.push_back({cluster, 1});
}

// Reads the entries of a volume's active FAT. The FAT sectors read last (two, for a FAT12
// entry across a sector boundary) are kept in the table, so that a chain through one sector
// reads it once rather than once per cluster. A walk starts with nothing kept; a table lives
// for one call only, so a change from outside (mcopy, the sector editor) is seen by the next.
class FatTable {
public:
    FatTable(BlockDevice& volume, const FatGeometry& geometry) : volume_(volume), g_(geometry) {}

    // The entry of a cluster in 2 .. max.
    Expected<FatEntry, DiskError> Get(std::uint32_t cluster);
    // Follows a chain from `first`, handing each cluster to visit (false stops the walk). A walk
    // never takes more steps than the volume has clusters, so a loop ends as Loop. `expected`:
    // how many clusters the caller expects the chain to have (a file's size tells), so that the
    // FAT sectors of a run of consecutive clusters are read together, and none past its end.
    ChainEnd Walk(std::uint32_t first, const std::function<bool(std::uint32_t)>& visit, std::uint32_t expected = 0);

private:
    FatEntry Classify(std::uint32_t value) const;
    // Makes sectors `first` .. `first` + count - 1 (count 1 or 2) of the volume part of the
    // window, reading only those not in it.
    Expected<void, DiskError> Load(std::uint64_t first, std::size_t count);
    // Where the entry of `cluster` starts, in bytes from the FAT's start, and the FAT sector that holds it.
    std::uint64_t EntryOffset(std::uint32_t cluster) const;
    std::uint64_t EntrySector(std::uint32_t cluster) const;
    static constexpr std::uint64_t kAheadSectors = 64;  // read together at most

    BlockDevice& volume_;
    FatGeometry g_;
    std::array<std::uint8_t, 2 * 4096> window_{};  // sectors are at most 4096 bytes
    std::vector<std::uint8_t> aheadWindow_;        // sectors read together, during a walk
    const std::uint8_t* kept_ = window_.data();    // the one of the two that holds what is kept
    std::uint64_t windowFirst_ = 0;
    std::size_t windowSectors_ = 0;  // 0: nothing kept
    std::uint64_t aheadTo_ = 0;      // during a walk, the last FAT sector it expects to need (0: none)
};

}  // namespace ravelton::platform
