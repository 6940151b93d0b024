// Mapping the clusters of a FAT32 volume of 100,000 files (100 directories of 1,000 one-cluster
// files, written straight into a mkfs.fat image) to their files: best of three, target 1 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/storage/attach_disk.h"
#include "platform/storage/cluster_map.h"
#include "platform/storage/image_file.h"

using namespace ravelton;

namespace {

constexpr std::uint32_t kDirectories = 100, kFilesEach = 1000, kEnd = 0x0FFFFFFF;

// Bytes beyond the width are dropped: 0x1234 with width 2 is stored as 34 12.
void PutLe(std::uint8_t* at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A directory slot: an 8.3 name as stored, attributes, first cluster, size.
void Slot(std::uint8_t* at, const std::string& raw, std::uint8_t attributes, std::uint32_t cluster, std::uint32_t size) {
    // The copy takes exactly 11 bytes and no terminator, so the name must already be padded to
    // that length.
    std::memcpy(at, raw.data(), 11);
    at[11] = attributes;
    // FAT32 splits the first cluster number: 0x00012345 puts 0x0001 at offset 20 and 0x2345 at
    // offset 26.
    PutLe(at + 20, cluster >> 16, 2);
    PutLe(at + 26, cluster & 0xFFFF, 2);
    PutLe(at + 28, size, 4);
}

// The tree, written with pwrite: the FAT in both copies, the root and each directory.
bool Fill(const std::string& image, const platform::FatGeometry& g) {
    int fd = ::open(image.c_str(), O_RDWR);
    if (fd < 0) return false;
    const std::uint32_t clusterBytes = g.sectorsPerCluster * g.bytesPerSector;
    // Rounded up to whole clusters, with two extra slots for the dot entries: 1,002 slots of 32
    // bytes are 32,064 bytes, so 8 clusters of 4,096.
    const std::uint32_t dirClusters = ((kFilesEach + 2) * 32 + clusterBytes - 1) / clusterBytes;
    // Zero marks a free cluster, so whatever is not linked below is free. This table replaces the
    // whole FAT that mkfs.fat wrote.
    std::vector<std::uint8_t> fat(std::size_t{g.sectorsPerFat} * g.bytesPerSector);
    std::vector<std::uint8_t> root(clusterBytes), directory(std::size_t{dirClusters} * clusterBytes);
    PutLe(fat.data(), 0x0FFFFFF8, 4);
    PutLe(fat.data() + 4, kEnd, 4);
    PutLe(fat.data() + 4 * g.rootCluster, kEnd, 4);
    std::uint32_t next = g.rootCluster + 1;
    bool ok = true;
    // After the first failed or short write, ok stays false and the && skips the remaining writes.
    auto write = [&](const void* bytes, std::size_t count, std::uint64_t offset) {
        ok = ok && ::pwrite(fd, bytes, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
    };
    auto at = [&](std::uint32_t cluster) { return g.ClusterSector(cluster) * g.bytesPerSector; };
    for (std::uint32_t d = 0; d < kDirectories; ++d) {
        char name[12];
        // One letter, seven digits and three blanks for the empty extension make 11 characters,
        // which with the terminator fill the array exactly.
        std::snprintf(name, sizeof name, "D%07u   ", d);
        std::uint32_t first = next;
        // Links the directory's clusters in a row: with first at 3 and 8 clusters, 3 points to 4
        // and so on up to 10, which gets the end mark.
        for (std::uint32_t i = 0; i < dirClusters; ++i, ++next)
            PutLe(fat.data() + 4 * next, i + 1 < dirClusters ? next + 1 : kEnd, 4);
        Slot(root.data() + 32 * d, name, 0x10, first, 0);
        std::fill(directory.begin(), directory.end(), 0);
        Slot(directory.data(), ".          ", 0x10, first, 0);
        // A first cluster of 0 in the parent entry stands for the root directory, whatever its
        // real cluster.
        Slot(directory.data() + 32, "..         ", 0x10, 0, 0);
        for (std::uint32_t f = 0; f < kFilesEach; ++f, ++next) {
            std::snprintf(name, sizeof name, "F%07uTXT", f);
            // The dot entries shift the files by two slots. Only the size of 1,000 bytes is
            // recorded; the data clusters themselves are not written.
            Slot(directory.data() + 32 * (f + 2), name, 0x20, next, 1000);
            PutLe(fat.data() + 4 * next, kEnd, 4);
        }
        for (std::uint32_t i = 0; i < dirClusters; ++i)
            write(directory.data() + std::size_t{i} * clusterBytes, clusterBytes, at(first + i));
    }
    // The root and the FATs go last because the loop above fills them one directory at a time.
    write(root.data(), root.size(), at(g.rootCluster));
    for (std::uint32_t copy = 0; copy < g.fatCount; ++copy) write(fat.data(), fat.size(), g.FatSector(copy) * g.bytesPerSector);
    ::close(fd);
    return ok;
}

}  // namespace

int main() {
    std::string dir = (std::filesystem::temp_directory_path() / "ravelton-cluster-map-bench").string();
    // mkfs.fat -C refuses a file that already exists, so leftovers of an earlier run must go
    // first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string image = dir + "/fat32.img";
    std::string make = "mkfs.fat -C -F 32 -s 8 '" + image + "' 2097152 >/dev/null";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "mkfs.fat could not make %s\n", image.c_str());
        return 1;
    }
    auto attach = [&]() -> std::optional<platform::DiskDrive> {
        auto opened = platform::ImageFile::Open(image, true);
        if (!opened.has_value()) return std::nullopt;
        auto attached = platform::AttachVolume(std::move(opened.value()), 0);
        if (!attached.has_value()) return std::nullopt;
        return std::move(attached).value();
    };
    auto drive = attach();
    // This first attach only supplies the geometry; Fill writes through a descriptor of its own.
    if (!drive || !drive->fat || !Fill(image, *drive->fat)) {
        std::fprintf(stderr, "could not write the tree into %s\n", image.c_str());
        return 1;
    }
    std::string fsck = "fsck.fat -n '" + image + "' | tail -1";
    std::fflush(stdout);
    (void)std::system(fsck.c_str());

    drive = attach();  // the FSInfo hints and the FAT as written
    double best = 1e30;
    std::size_t entries = 0, faults = 0;
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        auto built = platform::ClusterMap::Build(*drive->device, *drive->fat);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (auto* map = (built ? &built.value() : nullptr)) {
            entries = map->Entries();
            faults = map->Faults().size();
            if (round == 0) {
                // A directory takes 1,000 file clusters and 8 of its own at 4 KB, so the last one
                // lies 100 * 1,008 = 100,800 past the root cluster and belongs to the last file.
                platform::ClusterMap::Owner last = map->OwnerOf(drive->fat->rootCluster + kDirectories * (kFilesEach + 8));
                std::printf("the last cluster written: %s, cluster %u of it\n", last.path.c_str(), last.index);
            }
        }
    }
    std::filesystem::remove_all(dir);
    std::printf("cluster map of %zu entries (%zu faults), FAT32 with 4 KB clusters: %.1f ms (target 1000 ms)\n", entries - 1,
                faults, best);
    // The map must hold 100,000 files, 100 directories and one more entry, 100,101 in all. Exit
    // code 2 means the map is wrong; a missed time target shows only in the printed line.
    return faults == 0 && entries == 1 + kDirectories * (kFilesEach + 1) ? 0 : 2;
}
