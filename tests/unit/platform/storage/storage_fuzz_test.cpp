// Random mutations of boot sectors, MBR and GPT partition tables and FATs: attaching the disk, reading
// its sectors and walking FAT chains must end with a result or a reason, never a hang, nor a
// stray read or write, which the sanitizers of the debug build catch. RAVELTON_FUZZ_ITERATIONS
// and RAVELTON_FUZZ_SEED run it longer or elsewhere by hand; RAVELTON_FUZZ_VERBOSE=1 prints each
// case, to turn one that crashes into a row below.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "platform/storage/attach_disk.h"
#include "platform/storage/cluster_map.h"
#include "platform/storage/fat_table.h"
#include "tests/fixtures/disk_images.h"

namespace ravelton::testing {
namespace {

struct Mutation {
    std::uint64_t offset;
    int width;
    std::uint64_t value;
};

struct Seed {
    std::string name;
    MemoryDisk disk;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> hot;  // byte ranges worth changing
    const ImageDirectory::GptLayout* gpt = nullptr;            // a GPT disk: its CRC32s can be made to match again
};

std::vector<Seed> MakeSeeds(ImageDirectory& dir) {
    std::vector<Seed> seeds;
    std::string file = dir.Path("file.txt");
    std::ofstream(file) << std::string(3000, 'r');
    auto volume = [&](const std::string& name, std::uint32_t kilobytes, const std::string& options, std::uint64_t fatStart) {
        std::string image = dir.MakeFat(name, kilobytes, options);
        EXPECT_TRUE(Shell("mcopy -i " + Quoted(image) + " " + Quoted(file) + " ::FILE.TXT"));
        seeds.push_back({name, MemoryDisk::FromImage(image), {{0, 512}, {fatStart * 512, fatStart * 512 + 1024}}});
    };
    volume("fat12", 1440, "-F 12", 1);
    volume("fat16", 16384, "-F 16", 4);
    volume("fat32", 65536, "-F 32 -s 1", 32);
    std::string disk = dir.MakePartitionedDisk("disk");
    using D = ImageDirectory;
    seeds.push_back({"disk",
                     MemoryDisk::FromImage(disk),
                     {{0, 512},
                      {D::kExtendedStart * 512, D::kExtendedStart * 512 + 512},
                      {D::kPart1Start * 512, D::kPart1Start * 512 + 512},
                      {D::kLogicalStart * 512, D::kLogicalStart * 512 + 512}}});
    // GPT disks: the protective MBR, both headers, the first entries of both arrays (where the
    // tools put them) and the partitions' boot sectors.
    for (const D::GptLayout* layout : {&D::kGpt512, &D::kGpt4096}) {
        std::string gpt = dir.MakeGptDisk(std::string("gpt") + layout->name, *layout);
        const std::uint64_t size = layout->lbaSize, last = layout->LastLba() * size;
        const std::uint64_t backupArray = last - (layout->lbaSize == 512 ? 32 : 4) * size;
        seeds.push_back({std::string("gpt") + layout->name,
                         MemoryDisk::FromImage(gpt),
                         {{446, 512},
                          {size, size + 92},
                          {2 * size, 2 * size + 3 * 128},
                          {last, last + 92},
                          {backupArray, backupArray + 3 * 128},
                          {layout->Offset(1), layout->Offset(1) + 512},
                          {layout->Offset(2), layout->Offset(2) + 512}},
                         layout});
    }
    return seeds;
}

std::string Describe(const std::string& seed, int partition, const std::vector<Mutation>& mutations) {
    std::ostringstream text;
    text << "{\"" << seed << "\", " << partition << ", {";
    for (const Mutation& m : mutations) text << "{" << m.offset << ", " << m.width << ", " << m.value << "}, ";
    text << "}}";
    return text.str();
}

// Everything a later user of the drive might do with what the attach accepted.
void UseAttached(std::unique_ptr<platform::BlockDevice> disk, int partition) {
    auto attached = platform::AttachVolume(std::move(disk), partition);
    if (auto* why = (attached ? nullptr : &attached.error())) {
        ASSERT_FALSE(why->empty());
        return;
    }
    platform::DiskDrive& drive = attached.value();
    platform::BlockDevice& device = *drive.device;
    std::vector<std::uint8_t> sector(device.SectorSize());
    if (device.SectorCount() > 0) {
        EXPECT_TRUE(device.Read({0}, sector).has_value());
        EXPECT_TRUE(device.Read({device.SectorCount() - 1}, sector).has_value());
    }
    EXPECT_FALSE(device.Read({device.SectorCount()}, sector).has_value());
    if (!drive.fat) {
        ASSERT_FALSE(drive.notFatReason.empty());
        return;
    }
    const platform::FatGeometry& g = *drive.fat;
    ASSERT_LE(g.totalSectors, device.SectorCount());
    platform::FatTable fat(device, g);
    std::uint32_t starts[] = {2, 3, g.MaxCluster(), g.rootCluster};
    for (std::uint32_t first : starts) {
        std::uint32_t steps = 0;
        platform::ChainEnd end = fat.Walk(first, [&](std::uint32_t cluster) {
            EXPECT_GE(cluster, 2u);
            EXPECT_LE(cluster, g.MaxCluster());
            return ++steps < 100000;  // enough to see a loop end by itself on these volumes
        });
        EXPECT_LE(end.clusters, g.clusterCount);
    }
    // The map of who holds each cluster, over whatever the mutation left: built, and asked.
    auto map = platform::ClusterMap::Build(device, g);
    if (auto* built = (map ? &map.value() : nullptr))
        for (std::uint32_t c = 2; c <= g.MaxCluster() && c < 70000; ++c) built->OwnerOf(c);
}

struct Found {
    const char* seed;
    int partition;
    std::vector<Mutation> mutations;
};

// Sharp inputs made by hand, and any the random runs find that crash or hang, kept as found.
constexpr std::uint64_t kEbr = ImageDirectory::kExtendedStart * 512;
constexpr std::uint64_t kFat32Fat = 32 * 512;   // the first FAT of the FAT32 seed
constexpr std::uint64_t kFat12Root = 19 * 512;  // FILE.TXT, then SUB, in the FAT12 seed's root
constexpr std::uint64_t kFat12Sub = 39 * 512;   // SUB's cluster 8: ".", "..", INNER.TXT
const Found kFound[] = {
    {"disk", 6, {{kEbr + 446 + 16 + 4, 1, 0x05}, {kEbr + 446 + 16 + 12, 4, 1}}},  // a link to itself
    {"disk", 0, {{446 + 4, 1, 0x83}, {kEbr + 446 + 8, 4, 0xFFFFFFFF}}},           // the FAT one wraps
    {"fat32", 0, {{kFat32Fat + 2 * 4, 4, 2}}},                                    // root chain loops
    {"fat32", 0, {{kFat32Fat + 2 * 4, 4, 0x0FFFFFF7}}},                           // root cluster bad
    {"fat12", 0, {{11, 2, 4096}}},                                                // sectors larger than the image allows
    {"fat12", 0, {{512 + 2848 * 3 / 2, 2, 0xFFFF}}},                              // the last FAT12 entry
    {"fat16", 0, {{13, 1, 128}, {22, 2, 1}}},                                     // huge clusters, a one-sector FAT
    {"fat12", 0, {{kFat12Root + 32 + 26, 2, 0}}},                                 // SUB at cluster 0
    {"fat12", 0, {{kFat12Root + 28, 4, 0xFFFFFFFF}}},                             // FILE.TXT of 4 GiB - 1
    {"fat12", 0, {{kFat12Root + 11, 1, 0x10}}},                                   // FILE.TXT a directory of 'r' slots
    {"fat12", 0, {{kFat12Sub + 64 + 11, 1, 0x10}, {kFat12Sub + 64 + 26, 2, 8}}},  // SUB inside itself
    {"fat12", 0, {{512 + 8 * 3 / 2, 2, 0xA008}}},                                 // cluster 8 (SUB) links to itself
};

// GPT inputs with their CRC32s made to match, so that the checks behind them are reached.
constexpr std::uint64_t kArray512 = 2 * 512, kBackup512 = 81919 * 512, kBackupArray512 = 81887 * 512;
constexpr std::uint64_t kHeader4k = 4096, kArray4k = 2 * 4096;
const Found kFoundSealed[] = {
    {"gpt512", 2, {{512 + 80, 4, 0xFFFFFFFF}, {kBackup512 + 80, 4, 0xFFFFFFFF}}},               // 2^32 - 1 entries
    {"gpt512", 2, {{512 + 84, 4, 0xFFFFFF80}, {kBackup512 + 84, 4, 0xFFFFFF80}}},               // huge entries
    {"gpt512", 0, {{512 + 72, 8, ~0ull}, {kBackup512 + 72, 8, ~0ull - 31}}},                    // arrays past 2^64
    {"gpt512", 0, {{512 + 48, 8, ~0ull}, {kBackup512 + 48, 8, ~0ull}}},                         // usable to 2^64 - 1
    {"gpt512", 2, {{kArray512 + 128 + 40, 8, ~0ull}, {kBackupArray512 + 128 + 40, 8, ~0ull}}},  // ends at 2^64 - 1
    {"gpt512", 1, {{kArray512 + 32, 8, 0}, {kBackupArray512 + 32, 8, 0}}},                      // over the MBR
    {"gpt512", 0, {{512 + 80, 4, 0}, {kBackup512 + 80, 4, 0}}},                                 // no entries
    {"gpt512", 1024, {{512 + 80, 4, 1024}, {kBackup512 + 80, 4, 1024}}},                        // reads past the array
    {"gpt4096", 2, {{kHeader4k + 12, 4, 4096}, {kArray4k + 128 + 32, 8, 1}}},                   // only the primary sealed
    {"gpt4096", 0, {{kArray4k + 32, 8, 2304}, {kArray4k + 40, 8, 6399}}},                       // two entries, one place
};

class StorageFuzz : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new ImageDirectory;
        seeds_ = new std::vector<Seed>(MakeSeeds(*dir_));
    }
    static void TearDownTestSuite() {
        delete seeds_;
        delete dir_;
    }
    static const Seed& Named(const std::string& name) {
        for (const Seed& s : *seeds_)
            if (s.name == name) return s;
        ADD_FAILURE() << "no seed " << name;
        return seeds_->front();
    }
    static std::unique_ptr<MemoryDisk> Mutated(const Seed& seed, const std::vector<Mutation>& mutations, bool seal = false) {
        auto disk = std::make_unique<MemoryDisk>(seed.disk);
        for (const Mutation& m : mutations) disk->Put(m.offset, m.value, m.width);
        if (seal && seed.gpt) {
            SealGptHeader(*disk, seed.gpt->lbaSize, 1);
            SealGptHeader(*disk, seed.gpt->lbaSize, seed.gpt->LastLba());
        }
        return disk;
    }
    static ImageDirectory* dir_;
    static std::vector<Seed>* seeds_;
};

ImageDirectory* StorageFuzz::dir_ = nullptr;
std::vector<Seed>* StorageFuzz::seeds_ = nullptr;

TEST_F(StorageFuzz, FoundCasesStayHarmlessUnderTheSanitizers) {
    for (const Found& f : kFound) {
        SCOPED_TRACE(Describe(f.seed, f.partition, f.mutations));
        UseAttached(Mutated(Named(f.seed), f.mutations), f.partition);
    }
    for (const Found& f : kFoundSealed) {
        SCOPED_TRACE("sealed " + Describe(f.seed, f.partition, f.mutations));
        UseAttached(Mutated(Named(f.seed), f.mutations, true), f.partition);
    }
}

TEST_F(StorageFuzz, RandomMutationsEndInAResultOrAReasonUnderTheSanitizers) {
    auto number = [](const char* name, std::uint64_t otherwise) {
        const char* text = std::getenv(name);
        return text ? std::strtoull(text, nullptr, 0) : otherwise;
    };
    const std::uint64_t iterations = number("RAVELTON_FUZZ_ITERATIONS", 3000);
    const std::uint64_t seedValue = number("RAVELTON_FUZZ_SEED", 19950708);
    const bool verbose = std::getenv("RAVELTON_FUZZ_VERBOSE") != nullptr;
    std::mt19937_64 random(seedValue);
    auto below = [&](std::uint64_t n) { return n == 0 ? 0 : random() % n; };
    const std::uint64_t kInteresting[] = {0,      1,       2,          0x7F,       0x80,       0xFF,       0x100,
                                          0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x0FFFFFF7, 0x0FFFFFF8,
                                          4085,   65525,   512,        1024,       2048,       4096};
    const int kPartitions[] = {0, 1, 2, 3, 5, 6};
    const int kGptPartitions[] = {0, 1, 2, 3, 128, 1024};
    for (std::uint64_t i = 0; i < iterations; ++i) {
        const Seed& seed = (*seeds_)[below(seeds_->size())];
        std::vector<Mutation> mutations;
        for (std::uint64_t n = 1 + below(6); n > 0; --n) {
            const auto& range = seed.hot[below(seed.hot.size())];
            int width = 1 << below(3);
            std::uint64_t value = below(3) == 0 ? random() : kInteresting[below(std::size(kInteresting))];
            mutations.push_back({range.first + below(range.second - range.first - width + 1), width, value});
        }
        int partition = seed.name == "disk" ? kPartitions[below(std::size(kPartitions))]
                        : seed.gpt          ? kGptPartitions[below(std::size(kGptPartitions))]
                                            : 0;
        // Most GPT mutations are made to pass the CRC32s, or they would only ever test those.
        bool seal = seed.gpt && below(4) != 0;
        std::string described = (seal ? "sealed " : "") + Describe(seed.name, partition, mutations);
        if (verbose) std::cerr << described << '\n';
        SCOPED_TRACE("iteration " + std::to_string(i) + " of seed " + std::to_string(seedValue) + ": " + described);
        UseAttached(Mutated(seed, mutations, seal), partition);
    }
}

}  // namespace
}  // namespace ravelton::testing
