#include "platform/storage/cluster_holders.h"

#include <algorithm>
#include <set>

#include "platform/storage/disk_error.h"

namespace ravelton::platform {
namespace {

class HolderSearch {
public:
    HolderSearch(BlockDevice& device, const FatGeometry& g, std::vector<ClusterRun> clusters, SlotPlace self, bool filesToo)
        : device_(device), g_(g), runs_(std::move(clusters)), self_(self), filesToo_(filesToo) {
        std::sort(runs_.begin(), runs_.end(), [](const ClusterRun& a, const ClusterRun& b) { return a.first < b.first; });
    }

    Expected<std::optional<ClusterHolder>, DosError> Run() {
        if (runs_.empty()) return std::optional<ClusterHolder>{};
        if (g_.type == FatType::Fat32) {
            if (ChainHolds(g_.rootCluster, 0)) return ClusterHolder{"\\", true};
            if (failed_ != DosError::None) return Fail(failed_);
        }
        struct Pending {
            std::uint32_t cluster;
            std::string path;
            std::size_t depth;
        };
        std::vector<Pending> pending{{0, "", 0}};
        std::set<std::uint32_t> entered;
        while (!pending.empty() && !found_) {
            Pending at = std::move(pending.back());
            pending.pop_back();
            // A damaged directory's entries are passed over: what is found elsewhere still counts.
            static_cast<void>(ScanDirectory(device_, g_, at.cluster, [&](const StoredEntry& e) {
                if ((e.dos.attributes & attribute::kVolume) || IsDotEntry(e.dos.name)) return true;
                if (e.place.sector == self_.sector && e.place.offset == self_.offset) return true;
                std::string path = at.path + "\\" + e.dos.name;
                std::uint32_t first = e.firstCluster;
                if (e.dos.attributes & attribute::kDirectory) {
                    if (first < 2 || first > g_.MaxCluster() || !entered.insert(first).second) return true;
                    if (ChainHolds(first, 0)) return found_ = ClusterHolder{path, true}, false;
                    if (at.depth + 1 < kMaxHolderDepth) pending.push_back({first, path, at.depth + 1});
                    return true;
                }
                if (!filesToo_ || first < 2 || first > g_.MaxCluster()) return true;
                const std::uint32_t clusters = g_.ClustersFor(e.dos.size);
                if (clusters != 0 && ChainHolds(first, clusters)) return found_ = ClusterHolder{path, false}, false;
                return true;
            }));
            if (failed_ != DosError::None) return Fail(failed_);
        }
        return found_;
    }

private:
    bool Held(std::uint32_t cluster) const {
        auto after = std::upper_bound(runs_.begin(), runs_.end(), cluster,
                                      [](std::uint32_t c, const ClusterRun& r) { return c < r.first; });
        if (after == runs_.begin()) return false;
        --after;
        return cluster - after->first < after->count;
    }

    // Whether the chain from `first`, its first `limit` clusters (0: all), meets one of the clusters.
    bool ChainHolds(std::uint32_t first, std::uint32_t limit) {
        bool holds = false;
        std::uint32_t taken = 0;
        ChainEnd end = FatTable(device_, g_)
                           .Walk(
                               first,
                               [&](std::uint32_t cluster) {
                                   holds = Held(cluster);
                                   return !holds && (limit == 0 || ++taken < limit);
                               },
                               limit);
        if (end.fault == ChainFault::DiskFailed) failed_ = DosErrorFromDisk(end.disk, Transfer::Read);
        return holds;
    }

    BlockDevice& device_;
    const FatGeometry& g_;
    std::vector<ClusterRun> runs_;
    SlotPlace self_;
    bool filesToo_;
    std::optional<ClusterHolder> found_;
    DosError failed_ = DosError::None;
};

}  // namespace

Expected<std::optional<ClusterHolder>, DosError> OtherHolder(BlockDevice& device, const FatGeometry& g,
                                                             std::vector<ClusterRun> clusters, SlotPlace self, bool filesToo) {
    return HolderSearch(device, g, std::move(clusters), self, filesToo).Run();
}

}  // namespace ravelton::platform
