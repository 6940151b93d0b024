#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/block_device.h"
#include "platform/storage/boot_sector.h"
#include "platform/storage/dos_error.h"
#include "platform/storage/fat_table.h"

namespace ravelton::platform {

// The parts of a FAT volume, by sector.
enum class VolumeRegion { BootSector, Reserved, Fat, RootDirectory, Data, PastClusters };

struct RegionOfSector {
    VolumeRegion region = VolumeRegion::BootSector;
    std::uint32_t fatCopy = 0;  // Fat: which copy, from 0
    std::uint32_t cluster = 0;  // Data: the cluster that holds the sector
};
RegionOfSector RegionOf(const FatGeometry& g, std::uint64_t sector);
// The cluster whose entry holds byte `offset` of a FAT copy (FAT12: the entry whose low byte
// or low half byte it is).
std::uint32_t FatEntryAtByte(const FatGeometry& g, std::uint64_t offset);
// "boot sector", "reserved", "FAT 2", "root directory", "data", "past the last cluster".
std::string RegionName(const RegionOfSector& region);

// Who holds each cluster of a FAT volume: a file or directory (by its full DOS path), the
// first cluster of a deleted entry, or no one. Built once from the directory tree and the
// FAT, and then asked as often as needed; it reads nothing more.
//
// Damage never hangs the build: every chain walk stops at a cluster earlier in its own chain (a
// loop), a link out of the volume or a free cluster; a directory is entered only once and never
// deeper than kMaxDepth. A chain that runs into clusters another chain took first goes on
// through them, so that a shared cluster names every holder; only the clusters a directory
// took first are read as its entries. Each stop, and each first shared cluster, is kept as a
// Fault, for what checks the volume.
class ClusterMap {
public:
    static constexpr std::size_t kMaxDepth = 32;

    enum class Kind {
        File,
        Directory,
        Deleted,  // the first cluster of a deleted entry, not taken by a live chain
        Free,     // FAT entry 0 and no one's
        Bad,      // marked bad
        Lost,     // in use in the FAT, but on no chain from the tree
    };
    struct Owner {
        Kind kind = Kind::Free;
        std::string path;            // File, Directory, Deleted: "\DOCS\REPORT.TXT" ("?EPORT.TXT" deleted)
        std::uint32_t index = 0;     // File, Directory: which cluster of the chain, from 0
        std::uint32_t size = 0;      // File, Deleted: the size in the entry
        std::uint32_t sameName = 0;  // File, Directory: how many entries before it in its directory have its name
    };
    enum class FaultKind {
        SharedCluster,  // the chain runs into a cluster another chain took first (and goes on)
        Loop,           // the chain comes back to one of its own clusters
        BrokenLink,     // a link of 0, 1, bad or past the last cluster
        ShortChain,     // fewer clusters than the size takes
        BadDirectory,   // a subdirectory at cluster 0, out of the volume, or taken already
        TooDeep,        // a subdirectory below kMaxDepth levels
        Unreadable,     // a directory sector or FAT sector could not be read
    };
    struct Fault {
        FaultKind kind;
        std::string path;
        std::uint32_t cluster = 0;  // where the chain stopped
    };

    static Expected<ClusterMap, DosError> Build(BlockDevice& volume, const FatGeometry& g);

    // Who holds `cluster`: the chain that took it first, or none (Free, Bad, Lost, Deleted) when
    // no live chain does.
    Owner OwnerOf(std::uint32_t cluster) const;
    // That owner, and after it every other chain that runs through `cluster`.
    std::vector<Owner> HoldersOf(std::uint32_t cluster) const;
    const std::vector<Fault>& Faults() const { return faults_; }
    std::size_t Entries() const { return holders_.size(); }
    const FatGeometry& Geometry() const { return g_; }

private:
    struct Holder {
        std::string name;
        std::uint32_t parent;  // index into holders_; the root is its own parent
        std::uint32_t size;
        bool directory;
        std::uint32_t sameName;
    };
    // Clusters of one holder: file clusters `index` on, volume clusters `first` .. `first` + `count` - 1.
    struct Span {
        std::uint32_t first, count, holder, index;
    };
    struct DeletedEntry {
        std::uint32_t cluster;
        std::uint32_t parent;
        std::string name;
        std::uint32_t size;
    };
    class Builder;

    explicit ClusterMap(const FatGeometry& g) : g_(g) {}
    std::string PathOf(std::uint32_t holder) const;
    Owner OwnerIn(const Span& span, std::uint32_t cluster) const;

    FatGeometry g_;
    std::vector<Holder> holders_;        // 0 is the root directory
    std::vector<Span> spans_;            // sorted by first; never overlapping
    std::vector<Span> shared_;           // clusters taken already by another chain: sorted by first
    std::uint32_t longestShared_ = 0;    // the largest count in shared_
    std::vector<DeletedEntry> deleted_;  // sorted by cluster
    std::vector<std::uint64_t> used_;    // a bit per cluster: its FAT entry is not 0
    std::vector<std::uint32_t> bad_;     // sorted
    std::vector<Fault> faults_;
};

}  // namespace ravelton::platform
