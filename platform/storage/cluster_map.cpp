#include "platform/storage/cluster_map.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "platform/machine/little_endian.h"
#include "platform/storage/fat_directory.h"

namespace ravelton::platform {

RegionOfSector RegionOf(const FatGeometry& g, std::uint64_t sector) {
    if (sector == 0) return {VolumeRegion::BootSector};
    if (sector < g.reservedSectors) return {VolumeRegion::Reserved};
    if (sector < g.FatSector(g.fatCount))
        return {VolumeRegion::Fat, static_cast<std::uint32_t>((sector - g.reservedSectors) / g.sectorsPerFat)};
    if (sector < g.firstDataSector) return {VolumeRegion::RootDirectory};
    std::uint64_t cluster = (sector - g.firstDataSector) / g.sectorsPerCluster + 2;
    if (cluster > g.MaxCluster()) return {VolumeRegion::PastClusters};
    return {VolumeRegion::Data, 0, static_cast<std::uint32_t>(cluster)};
}

std::uint32_t FatEntryAtByte(const FatGeometry& g, std::uint64_t offset) {
    switch (g.type) {
        case FatType::Fat12: return static_cast<std::uint32_t>(offset * 2 / 3);
        case FatType::Fat16: return static_cast<std::uint32_t>(offset / 2);
        case FatType::Fat32: break;
    }
    return static_cast<std::uint32_t>(offset / 4);
}

std::string RegionName(const RegionOfSector& region) {
    switch (region.region) {
        case VolumeRegion::BootSector: return "boot sector";
        case VolumeRegion::Reserved: return "reserved";
        case VolumeRegion::Fat: return "FAT " + std::to_string(region.fatCopy + 1);
        case VolumeRegion::RootDirectory: return "root directory";
        case VolumeRegion::Data: return "data";
        case VolumeRegion::PastClusters: break;
    }
    return "past the last cluster";
}

class ClusterMap::Builder {
public:
    Builder(BlockDevice& volume, ClusterMap& map)
        : volume_(volume), map_(map), g_(map.g_), fat_(volume, map.g_), taken_((std::size_t{g_.clusterCount} + 2 + 63) / 64) {}

    void Run() {
        ScanFat();
        map_.holders_.push_back({"", 0, 0, true, 0});
        Directory root{0, 0, {}};
        if (g_.type == FatType::Fat32) {
            for (const ClusterRun& r : Chain(0, g_.rootCluster, nullptr))
                root.sectors.push_back({g_.ClusterSector(r.first), std::uint64_t{r.count} * g_.sectorsPerCluster});
        } else {
            root.sectors.push_back({g_.rootDirectorySector, g_.rootDirectorySectors});
        }
        pending_.push_back(std::move(root));
        while (!pending_.empty()) {
            Directory d = std::move(pending_.front());
            pending_.pop_front();
            ReadDirectory(d);
        }
        std::sort(map_.spans_.begin(), map_.spans_.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
        std::stable_sort(map_.shared_.begin(), map_.shared_.end(),
                         [](const Span& a, const Span& b) { return a.first < b.first; });
        std::sort(map_.deleted_.begin(), map_.deleted_.end(),
                  [](const DeletedEntry& a, const DeletedEntry& b) { return a.cluster < b.cluster; });
    }

private:
    struct Directory {
        std::uint32_t holder;
        std::size_t depth;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> sectors;  // first, count
        std::unordered_map<std::string, std::uint32_t> names = {};     // entries so far by name
    };

    bool Taken(std::uint32_t c) const { return taken_[c / 64] >> (c % 64) & 1; }
    void Take(std::uint32_t c) { taken_[c / 64] |= std::uint64_t{1} << (c % 64); }
    void Fault(FaultKind kind, std::uint32_t holder, std::uint32_t cluster) {
        map_.faults_.push_back({kind, map_.PathOf(holder), cluster});
    }

    // Which clusters are in use and which are marked bad, one pass through the FAT in order, a
    // few dozen sectors a read. A chunk is a multiple of three sectors, so that no FAT12 entry
    // lies across two chunks.
    void ScanFat() {
        map_.used_.assign(taken_.size(), 0);
        const std::uint64_t bits = g_.type == FatType::Fat12 ? 12 : g_.type == FatType::Fat16 ? 16 : 32;
        const std::uint32_t bad = g_.type == FatType::Fat12 ? 0xFF7 : g_.type == FatType::Fat16 ? 0xFFF7 : 0x0FFFFFF7;
        const std::uint64_t size = g_.bytesPerSector;
        const std::uint64_t fatBytes = ((std::uint64_t{g_.MaxCluster()} + 1) * bits + 7) / 8;
        const std::uint64_t sectors = std::min<std::uint64_t>(g_.sectorsPerFat, (fatBytes + size - 1) / size);
        constexpr std::uint64_t kChunkSectors = 126;
        std::vector<std::uint8_t> chunk;
        bool unreadable = false;
        for (std::uint64_t s = 0; s < sectors; s += kChunkSectors) {
            chunk.resize(static_cast<std::size_t>(std::min(kChunkSectors, sectors - s) * size));
            const std::uint64_t first = s * size * 8 / bits;  // the first entry that starts in the chunk
            if (!volume_.Read({g_.FatSector(g_.activeFat) + s}, chunk)) {
                if (!unreadable) map_.faults_.push_back({FaultKind::Unreadable, "FAT", static_cast<std::uint32_t>(first)});
                unreadable = true;
                continue;
            }
            for (std::uint64_t c = std::max<std::uint64_t>(first, 2); c <= g_.MaxCluster(); ++c) {
                std::uint64_t at = c * bits / 8 - s * size;
                if (at + (bits == 12 ? 2 : bits / 8) > chunk.size()) break;
                std::uint32_t value = 0;
                if (bits == 12) {
                    value = chunk[at] | chunk[at + 1] << 8;
                    value = (c & 1) ? value >> 4 : value & 0x0FFF;
                } else if (bits == 16) {
                    value = chunk[at] | chunk[at + 1] << 8;
                } else {
                    value =
                        (chunk[at] | chunk[at + 1] << 8 | chunk[at + 2] << 16 | std::uint32_t{chunk[at + 3]} << 24) & 0x0FFFFFFF;
                }
                if (value == 0) continue;
                map_.used_[c / 64] |= std::uint64_t{1} << (c % 64);
                if (value == bad) map_.bad_.push_back(static_cast<std::uint32_t>(c));
            }
        }
    }

    // Takes the chain from `first` for `holder` and records its spans; returns the clusters it
    // took first, the ones a directory's entries are read from. `size` (files only) says how
    // many clusters it must have.
    std::vector<ClusterRun> Chain(std::uint32_t holder, std::uint32_t first, const std::uint32_t* size) {
        std::vector<ClusterRun> runs;
        std::vector<Span> shared;
        std::unordered_set<std::uint32_t> sharedSeen;  // this chain's clusters among shared ones
        std::uint64_t needed = size ? g_.ClustersFor(*size) : 0;
        std::uint32_t count = 0;
        auto add = [&](std::vector<Span>& spans, std::uint32_t c) {
            if (!spans.empty() && spans.back().first + spans.back().count == c &&
                spans.back().index + spans.back().count == count) {
                ++spans.back().count;
            } else {
                spans.push_back({c, 1, holder, count});
            }
        };
        std::vector<Span> own;
        if (first != 0 || needed > 0) {
            std::uint32_t c = first;
            while (true) {
                if (c < 2 || c > g_.MaxCluster()) {
                    Fault(FaultKind::BrokenLink, holder, c);
                    break;
                }
                if (Taken(c)) {
                    bool loop = sharedSeen.count(c) != 0 || std::any_of(runs.begin(), runs.end(), [&](const ClusterRun& r) {
                                    return c >= r.first && c - r.first < r.count;
                                });
                    if (loop) {
                        Fault(FaultKind::Loop, holder, c);
                        break;
                    }
                    if (shared.empty()) Fault(FaultKind::SharedCluster, holder, c);
                    // Chains that all run into one long chain would take its length each: past
                    // a budget of the volume's clusters, the later ones are not followed further.
                    if (sharedSteps_ >= std::uint64_t{g_.clusterCount} * 2 + 64) break;
                    ++sharedSteps_;
                    sharedSeen.insert(c);
                    add(shared, c);
                } else {
                    Take(c);
                    AppendCluster(runs, c);
                    add(own, c);
                }
                ++count;
                auto entry = fat_.Get(c);
                if (!entry) {
                    Fault(FaultKind::Unreadable, holder, c);
                    break;
                }
                const FatEntry& e = *entry;
                if (e.kind == FatEntry::Kind::End) break;
                if (e.kind != FatEntry::Kind::Next) {
                    Fault(FaultKind::BrokenLink, holder, c);
                    break;
                }
                c = e.next;
            }
        }
        if (count < needed) Fault(FaultKind::ShortChain, holder, first);
        map_.spans_.insert(map_.spans_.end(), own.begin(), own.end());
        for (const Span& s : shared) map_.longestShared_ = std::max(map_.longestShared_, s.count);
        map_.shared_.insert(map_.shared_.end(), shared.begin(), shared.end());
        return runs;
    }

    // Goes through the slots of a directory: files take their chains, subdirectories theirs
    // (and are read later), deleted entries are kept by their first cluster.
    void ReadDirectory(Directory& d) {
        std::vector<std::uint8_t> buffer;
        for (const auto& [first, sectors] : d.sectors) {
            // A run is read a few clusters at a time, so that a long one needs no large buffer.
            for (std::uint64_t done = 0; done < sectors;) {
                std::uint64_t n = std::min<std::uint64_t>(sectors - done, 64);
                buffer.resize(n * g_.bytesPerSector);
                if (!volume_.Read({first + done}, buffer)) {
                    Fault(FaultKind::Unreadable, d.holder, RegionOf(g_, first + done).cluster);
                    done += n;
                    continue;
                }
                for (std::size_t at = 0; at + slot::kSize <= buffer.size(); at += slot::kSize)
                    if (!Slot(d, std::span(buffer).subspan(at, slot::kSize))) return;
                done += n;
            }
        }
    }

    // False at the end of the directory.
    bool Slot(Directory& d, std::span<const std::uint8_t> bytes) {
        if (bytes[0] == slot::kEnd) return false;
        std::uint8_t attributes = bytes[slot::kAttributes];
        if ((attributes & slot::kLongName) == slot::kLongName || (attributes & attribute::kVolume)) return true;
        StoredEntry entry;
        if (bytes[0] == slot::kDeleted) {
            // DOS keeps all but the first character of a deleted name.
            std::array<std::uint8_t, slot::kSize> copy;
            std::copy(bytes.begin(), bytes.end(), copy.begin());
            copy[0] = '?';
            DecodeSlot(copy, g_.type, entry);
            if (entry.firstCluster >= 2 && entry.firstCluster <= g_.MaxCluster())
                map_.deleted_.push_back({entry.firstCluster, d.holder, entry.dos.name, entry.dos.size});
            return true;
        }
        DecodeSlot(bytes, g_.type, entry);
        if (IsDotEntry(entry.dos.name)) return true;
        auto holder = static_cast<std::uint32_t>(map_.holders_.size());
        bool directory = entry.dos.attributes & attribute::kDirectory;
        map_.holders_.push_back({entry.dos.name, d.holder, entry.dos.size, directory, d.names[entry.dos.name]++});
        if (!directory) {
            Chain(holder, entry.firstCluster, &entry.dos.size);
            return true;
        }
        std::uint32_t c = entry.firstCluster;
        if (c < 2 || c > g_.MaxCluster() || Taken(c)) {
            Fault(FaultKind::BadDirectory, holder, c);
            return true;
        }
        if (d.depth + 1 > kMaxDepth) {
            Fault(FaultKind::TooDeep, holder, c);
            return true;
        }
        Directory child{holder, d.depth + 1, {}};
        for (const ClusterRun& r : Chain(holder, c, nullptr))
            child.sectors.push_back({g_.ClusterSector(r.first), std::uint64_t{r.count} * g_.sectorsPerCluster});
        pending_.push_back(std::move(child));
        return true;
    }

    BlockDevice& volume_;
    ClusterMap& map_;
    const FatGeometry& g_;
    FatTable fat_;                      // one for the whole build: chains next to each other share their FAT sectors
    std::vector<std::uint64_t> taken_;  // a bit per cluster: on a chain already
    std::deque<Directory> pending_;
    std::uint64_t sharedSteps_ = 0;  // clusters walked, over all chains, that others took first
};

Expected<ClusterMap, DosError> ClusterMap::Build(BlockDevice& volume, const FatGeometry& g) {
    TRY(AsDosResult(volume.Ready(), Transfer::Read));
    ClusterMap map(g);
    Builder(volume, map).Run();
    return map;
}

std::string ClusterMap::PathOf(std::uint32_t holder) const {
    std::vector<const std::string*> names;
    for (std::uint32_t h = holder; h != 0 && names.size() <= kMaxDepth + 1; h = holders_[h].parent)
        names.push_back(&holders_[h].name);
    if (names.empty()) return "\\";
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += "\\" + **it;
    return path;
}

ClusterMap::Owner ClusterMap::OwnerIn(const Span& s, std::uint32_t cluster) const {
    const Holder& h = holders_[s.holder];
    return {h.directory ? Kind::Directory : Kind::File, PathOf(s.holder), s.index + (cluster - s.first), h.size, h.sameName};
}

ClusterMap::Owner ClusterMap::OwnerOf(std::uint32_t cluster) const {
    auto span =
        std::upper_bound(spans_.begin(), spans_.end(), cluster, [](std::uint32_t c, const Span& s) { return c < s.first; });
    if (span != spans_.begin() && cluster - (span - 1)->first < (span - 1)->count) return OwnerIn(*(span - 1), cluster);
    auto deleted = std::lower_bound(deleted_.begin(), deleted_.end(), cluster,
                                    [](const DeletedEntry& d, std::uint32_t c) { return d.cluster < c; });
    if (deleted != deleted_.end() && deleted->cluster == cluster) {
        std::string parent = PathOf(deleted->parent);
        return {Kind::Deleted, (parent == "\\" ? "" : parent) + "\\" + deleted->name, 0, deleted->size};
    }
    Owner none;
    if (std::binary_search(bad_.begin(), bad_.end(), cluster)) none.kind = Kind::Bad;
    else if (cluster / 64 < used_.size() && (used_[cluster / 64] >> (cluster % 64) & 1)) none.kind = Kind::Lost;
    return none;
}

std::vector<ClusterMap::Owner> ClusterMap::HoldersOf(std::uint32_t cluster) const {
    std::vector<Owner> holders{OwnerOf(cluster)};
    // Only spans that start at most longestShared_ - 1 before the cluster can hold it.
    std::uint32_t from = cluster >= longestShared_ ? cluster - longestShared_ + 1 : 0;
    auto s =
        std::lower_bound(shared_.begin(), shared_.end(), from, [](const Span& span, std::uint32_t c) { return span.first < c; });
    for (; s != shared_.end() && s->first <= cluster; ++s)
        if (cluster - s->first < s->count) holders.push_back(OwnerIn(*s, cluster));
    return holders;
}

}  // namespace ravelton::platform
