// FAT chain walks on FAT12, FAT16 and FAT32: a file mcopy wrote is a run that reads each FAT
// sector once (FAT12 entries across a sector boundary included), a chain hopping between
// sectors gives its clusters and ends at each kind of broken link, and nothing read by one
// call hides a change made before the next; a fragmented file is read one transfer per run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/storage/attach_disk.h"
#include "platform/storage/boot_sector.h"
#include "platform/storage/fat_table.h"
#include "platform/storage/fat_volume.h"
#include "tests/fixtures/disk_images.h"

namespace ravelton::testing {
namespace {

using platform::FatGeometry;
using platform::FatType;

// Counts the reads of every sector, through to a disk in memory.
class CountingDisk final : public platform::BlockDevice {
public:
    explicit CountingDisk(MemoryDisk& inner) : inner_(inner) {}
    std::uint32_t SectorSize() const override { return inner_.SectorSize(); }
    std::uint64_t SectorCount() const override { return inner_.SectorCount(); }
    bool ReadOnly() const override { return false; }
    platform::Expected<void, platform::DiskError> Read(platform::SectorNumber first, std::span<std::uint8_t> into) override {
        transfers.push_back({first.value, into.size() / 512});
        for (std::uint64_t s = 0; s < into.size() / 512; ++s) ++reads[first.value + s];
        return inner_.Read(first, into);
    }
    platform::Expected<void, platform::DiskError> Write(platform::SectorNumber first,
                                                        std::span<const std::uint8_t> bytes) override {
        return inner_.Write(first, bytes);
    }
    std::map<std::uint64_t, int> reads;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> transfers;  // first sector, count

private:
    MemoryDisk& inner_;
};

FatGeometry GeometryOf(const std::string& image, std::uint64_t sectors) {
    return platform::ParseBootSector(ReadAt(image, 0, 512), sectors * 512).value();
}

std::vector<std::uint32_t> Walk(platform::FatTable& fat, std::uint32_t first, platform::ChainEnd* end) {
    std::vector<std::uint32_t> clusters;
    *end = fat.Walk(first, [&](std::uint32_t c) {
        clusters.push_back(c);
        return true;
    });
    return clusters;
}

// Sets an entry of the first FAT; a FAT12 entry keeps the half byte it shares with its neighbour.
void PutFat(MemoryDisk& disk, const FatGeometry& g, std::uint32_t cluster, std::uint32_t value) {
    std::uint64_t fat = g.FatSector(0) * 512;
    switch (g.type) {
        case FatType::Fat12: {
            std::uint64_t at = fat + cluster * 3 / 2;
            std::uint32_t pair = disk.At(at) | disk.At(at + 1) << 8;
            pair = (cluster & 1) ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | value;
            disk.Put(at, pair, 2);
            break;
        }
        case FatType::Fat16: disk.Put(fat + cluster * 2, value, 2); break;
        case FatType::Fat32: disk.Put(fat + std::uint64_t{cluster} * 4, value, 4); break;
    }
}

struct Volume {
    const char* name;
    std::uint32_t kilobytes;
    const char* options;
    std::size_t fileBytes;  // of the file copied with mcopy
    // A chain that hops forward, back and across FAT sectors: on FAT12 entries 341 and 682
    // straddle sectors 0/1 and 1/2; on FAT16 255|256 and 511|512, on FAT32 127|128 and 255|256
    // are the last and first of two sectors. The entry of the fourth cluster is the one broken.
    std::vector<std::uint32_t> hops;
    std::uint32_t badMark, endMark;
};

void PrintTo(const Volume& volume, std::ostream* out) { *out << volume.name; }

const Volume kVolumes[] = {
    {"fat12", 1440, "-F 12", 700 * 1024, {2, 341, 683, 682, 340, 1000, 342, 2000, 681, 5}, 0xFF7, 0xFF8},
    {"fat16", 16384, "-F 16", 1 << 20, {2, 255, 256, 511, 257, 1000, 512, 3000, 510, 3}, 0xFFF7, 0xFFF8},
    {"fat32", 65536, "-F 32 -s 1", 400 * 1024, {3, 127, 128, 255, 129, 1000, 256, 3000, 254, 4}, 0x0FFFFFF7, 0x0FFFFFF8},
};

// A fresh volume of each FAT type.
class FatChainWalks : public ::testing::TestWithParam<Volume> {
protected:
    void SetUp() override {
        image = dir.MakeFat(std::string(GetParam().name) + ".img", GetParam().kilobytes, GetParam().options);
    }
    ImageDirectory dir;
    std::string image;
};

TEST_P(FatChainWalks, AFileCopiedWithMcopyIsARunAndEachFatSectorIsReadOnce) {
    const Volume& v = GetParam();
    std::string file = dir.Path("data.bin");
    std::ofstream(file, std::ios::binary) << std::string(v.fileBytes, 'x');
    ASSERT_TRUE(Shell("mcopy -i " + Quoted(image) + " " + Quoted(file) + " ::DATA.BIN"));
    auto attached = platform::AttachDisk('C', ImageDrive(image));
    ASSERT_TRUE(attached.has_value());
    const platform::DiskDrive& drive = attached.value();
    ASSERT_TRUE(drive.fat) << drive.notFatReason;
    const FatGeometry g = *drive.fat;
    // The file is the first entry of the root directory (FAT32: of the root cluster).
    std::uint64_t root = g.type == FatType::Fat32 ? g.ClusterSector(g.rootCluster) : g.rootDirectorySector;
    Bytes entry = ReadAt(image, root * 512, 32);
    ASSERT_EQ(std::string(entry.begin(), entry.begin() + 11), "DATA    BIN");
    std::uint32_t first = entry[26] | entry[27] << 8 | entry[20] << 16 | entry[21] << 24;

    MemoryDisk memory = MemoryDisk::FromImage(image);
    CountingDisk disk(memory);
    platform::FatTable fat(disk, g);
    platform::ChainEnd end;
    std::vector<std::uint32_t> chain = Walk(fat, first, &end);
    std::size_t clusterBytes = FsckVerbose(image).clusterBytes;
    std::size_t clusters = (v.fileBytes + clusterBytes - 1) / clusterBytes;
    std::vector<std::uint32_t> run(clusters);
    for (std::size_t i = 0; i < clusters; ++i) run[i] = static_cast<std::uint32_t>(first + i);
    EXPECT_EQ(end.fault, platform::ChainFault::None);
    EXPECT_EQ(chain, run) << "a fresh volume fills in order";

    std::uint64_t entryBits = g.type == FatType::Fat12 ? 12 : g.type == FatType::Fat16 ? 16 : 32;
    std::uint64_t firstSector = g.FatSector(0) + first * entryBits / 8 / 512;
    std::uint64_t lastSector = g.FatSector(0) + ((first + clusters - 1) * entryBits + entryBits - 1) / 8 / 512;
    EXPECT_EQ(disk.reads.size(), lastSector - firstSector + 1) << "only the sectors of the chain's entries";
    for (const auto& [sector, count] : disk.reads) {
        EXPECT_EQ(count, 1) << "FAT sector " << sector;
        EXPECT_GE(sector, firstSector);
        EXPECT_LE(sector, lastSector);
    }

    // A second walk with the same table reads the FAT again.
    disk.reads.clear();
    Walk(fat, first, &end);
    EXPECT_EQ(disk.reads.size(), lastSector - firstSector + 1);

    // Told how long the chain should be, a walk reads those sectors together, and no others.
    disk.reads.clear();
    disk.transfers.clear();
    std::vector<std::uint32_t> told;
    end = fat.Walk(
        first,
        [&](std::uint32_t c) {
            told.push_back(c);
            return true;
        },
        static_cast<std::uint32_t>(clusters));
    EXPECT_EQ(told, run);
    EXPECT_EQ(disk.reads.size(), lastSector - firstSector + 1) << "only the sectors of the chain's entries";
    for (const auto& [sector, count] : disk.reads) EXPECT_EQ(count, 1) << "FAT sector " << sector;
    EXPECT_LE(disk.transfers.size(), (lastSector - firstSector + 1 + 63) / 64 + 1) << "read together";
}

TEST_P(FatChainWalks, AChainHoppingAcrossFatSectorsGivesItsClustersAndEndsAtEachFault) {
    const Volume& v = GetParam();
    MemoryDisk base = MemoryDisk::FromImage(image);
    const FatGeometry g = GeometryOf(image, base.SectorCount());
    const std::uint32_t clusters = static_cast<std::uint32_t>(FsckVerbose(image).clusters);
    const std::vector<std::uint32_t>& hops = v.hops;
    for (std::size_t i = 0; i + 1 < hops.size(); ++i) PutFat(base, g, hops[i], hops[i + 1]);
    PutFat(base, g, hops.back(), v.endMark);
    {
        platform::FatTable fat(base, g);
        platform::ChainEnd end;
        EXPECT_EQ(Walk(fat, hops[0], &end), hops);
        EXPECT_EQ(end.fault, platform::ChainFault::None);
    }

    const std::uint32_t broken = hops[3];
    struct Case {
        const char* name;
        std::uint32_t value;  // put in the entry of the fourth cluster
        platform::ChainFault fault;
        std::size_t visited;
    } cases[] = {
        // A loop ends after as many clusters as the volume has.
        {"back to the start", hops[0], platform::ChainFault::Loop, clusters},
        {"to itself", broken, platform::ChainFault::Loop, clusters},
        {"free", 0, platform::ChainFault::BrokenLink, 4},
        {"reserved value 1", 1, platform::ChainFault::BrokenLink, 4},
        {"one past the last cluster", clusters + 2, platform::ChainFault::BrokenLink, 4},
        {"bad", v.badMark, platform::ChainFault::BrokenLink, 4},
        {"end early", v.endMark, platform::ChainFault::None, 4},
        {"on to the last cluster, which ends it", clusters + 1, platform::ChainFault::None, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDisk changed = base;
        PutFat(changed, g, broken, c.value);
        PutFat(changed, g, clusters + 1, v.endMark);
        platform::FatTable fat(changed, g);
        platform::ChainEnd end;
        std::vector<std::uint32_t> chain = Walk(fat, hops[0], &end);
        EXPECT_EQ(end.fault, c.fault);
        EXPECT_EQ(end.clusters, c.visited);
        EXPECT_EQ(chain.size(), c.visited);
        if (c.visited == 5) {
            EXPECT_EQ(chain.back(), clusters + 1);
        }
    }
}

// The chain mshowfat gives, as runs of consecutive clusters.
std::vector<platform::ClusterRun> MshowfatRuns(const std::string& image, const std::string& name) {
    std::vector<platform::ClusterRun> runs;
    for (std::uint32_t cluster : MshowfatClusters(image, name)) platform::AppendCluster(runs, cluster);
    return runs;
}

TEST_P(FatChainWalks, AFragmentedFileIsReadOneTransferPerRunWithTheBytesMtypeGives) {
    std::size_t clusterBytes = FsckVerbose(image).clusterBytes;
    const FatGeometry g0 = GeometryOf(image, std::filesystem::file_size(image) / 512);
    auto copy = [&](const std::string& name, std::size_t bytes) {
        Bytes data(bytes);
        for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 512 + name[0]);
        WriteFile(dir.Path(name), data);
        return Shell("mcopy -i " + Quoted(image) + " " + Quoted(dir.Path(name)) + " ::" + name);
    };
    // FRAG.BIN fills the hole GAP.BIN left and goes on after TAIL.BIN.
    ASSERT_TRUE(copy("HEAD.BIN", 3 * clusterBytes) && copy("GAP.BIN", 5 * clusterBytes) && copy("TAIL.BIN", clusterBytes));
    ASSERT_TRUE(Shell("mdel -i " + Quoted(image) + " ::GAP.BIN"));
    // mcopy on FAT32 goes on after the FSInfo's last allocated cluster: forgotten, it fills the hole.
    if (g0.type == FatType::Fat32) WriteAt(image, g0.fsInfoSector * 512 + 0x1EC, Bytes{0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(copy("FRAG.BIN", 40 * clusterBytes + 100));
    std::vector<platform::ClusterRun> runs = MshowfatRuns(image, "FRAG.BIN");
    ASSERT_EQ(runs.size(), 2u) << "mcopy filled the hole first";
    Bytes expected = Mtype(image, "FRAG.BIN");
    ASSERT_EQ(expected, ReadFile(dir.Path("FRAG.BIN")));

    MemoryDisk memory = MemoryDisk::FromImage(image);
    const FatGeometry g = GeometryOf(image, memory.SectorCount());
    // A DOS program's usual reads, and reads that start and end inside sectors.
    for (std::size_t chunk : {std::size_t{32768}, std::size_t{3000}}) {
        SCOPED_TRACE(chunk);
        CountingDisk disk(memory);
        platform::FatVolume volume(disk, g, [] { return platform::DosStamp{}; });
        auto opened = volume.Open({"FRAG.BIN"}, platform::OpenMode::Read);
        ASSERT_TRUE(opened.has_value());
        platform::OpenFile& handle = *opened.value();
        disk.transfers.clear();
        Bytes got, part(chunk);
        std::size_t expectedTransfers = 0;
        while (true) {
            auto read = handle.Read(part);
            ASSERT_TRUE(read.has_value());
            std::uint16_t n = read.value();
            if (n == 0) break;
            // One transfer for each run the call's bytes lie in.
            std::uint64_t first = got.size() / clusterBytes, last = (got.size() + n - 1) / clusterBytes, index = 0;
            for (const platform::ClusterRun& run : runs) {
                expectedTransfers += first < index + run.count && last >= index;
                index += run.count;
            }
            got.insert(got.end(), part.begin(), part.begin() + n);
        }
        EXPECT_EQ(got, expected);
        std::size_t dataTransfers = 0;
        for (const auto& [sector, count] : disk.transfers) {
            if (sector < g.firstDataSector) continue;
            ++dataTransfers;
            std::uint32_t cluster = static_cast<std::uint32_t>((sector - g.firstDataSector) / g.sectorsPerCluster + 2);
            bool inside = false;
            for (const platform::ClusterRun& run : runs)
                inside |= cluster >= run.first &&
                          (sector + count - 1 - g.firstDataSector) / g.sectorsPerCluster + 2 < run.first + run.count;
            EXPECT_TRUE(inside) << "a transfer from sector " << sector << " of " << count << " stays inside one run";
        }
        EXPECT_EQ(dataTransfers, expectedTransfers);
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, FatChainWalks, ::testing::ValuesIn(kVolumes),
                         [](const ::testing::TestParamInfo<Volume>& info) { return std::string(info.param.name); });

class FatChainReads : public ::testing::Test {
protected:
    ImageDirectory dir;
};

TEST_F(FatChainReads, AChangeToTheFatBetweenCallsIsSeenByTheNext) {
    std::string image = dir.MakeFat("fat32.img", 65536, "-F 32 -s 1");
    std::string file = dir.Path("data.bin");
    std::string bytes(8 * 512, 'a');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i / 512);  // a letter a cluster
    std::ofstream(file, std::ios::binary) << bytes;
    ASSERT_TRUE(Shell("mcopy -i " + Quoted(image) + " " + Quoted(file) + " ::DATA.BIN"));
    MemoryDisk memory = MemoryDisk::FromImage(image);
    const FatGeometry g = GeometryOf(image, memory.SectorCount());
    Bytes entry = ReadAt(image, g.ClusterSector(g.rootCluster) * 512, 32);
    std::uint32_t first = entry[26] | entry[27] << 8 | entry[20] << 16 | entry[21] << 24;
    auto entryAt = [&](std::uint32_t cluster) { return g.FatSector(g.activeFat) * 512 + std::uint64_t{cluster} * 4; };

    // The same table, walked again after its FAT sector changed.
    platform::FatTable fat(memory, g);
    platform::ChainEnd end;
    EXPECT_EQ(Walk(fat, first, &end).size(), 8u);
    memory.Put(entryAt(first + 2), first, 4);
    Walk(fat, first, &end);
    EXPECT_EQ(end.fault, platform::ChainFault::Loop);
    memory.Put(entryAt(first + 2), first + 3, 4);

    // An open file: cluster 4 swapped for cluster 6 between two reads (6 then links on to 5,
    // and ends there), the next read gives the new clusters' bytes.
    platform::FatVolume volume(memory, g, [] { return platform::DosStamp{}; });
    auto opened = volume.Open({"DATA.BIN"}, platform::OpenMode::Read);
    ASSERT_TRUE(opened.has_value());
    platform::OpenFile& handle = *opened.value();
    std::vector<std::uint8_t> got(4 * 512);
    ASSERT_EQ(handle.Read(got).value(), got.size());
    EXPECT_EQ(got[3 * 512], 'd');
    memory.Put(entryAt(first + 3), first + 6, 4);
    memory.Put(entryAt(first + 6), first + 5, 4);
    memory.Put(entryAt(first + 5), 0x0FFFFFFF, 4);
    got.assign(2 * 512, 0);
    ASSERT_EQ(handle.Read(got).value(), got.size());
    EXPECT_EQ(got[0], 'g');
    EXPECT_EQ(got[512], 'f');
    // And the chain cut short under the handle: the next read fails.
    ASSERT_EQ(handle.Seek(0, 0).value(), 0u);
    memory.Put(entryAt(first + 1), 0, 4);
    got.assign(8 * 512, 0);
    auto read = handle.Read(got);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), platform::DosError::GeneralFailure);
}

}  // namespace
}  // namespace ravelton::testing
