// Boot sector checks: volumes made by mkfs.fat, the same boot sectors with one field changed
// per row, and volumes at the limits of the FAT types and sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/storage/attach_disk.h"
#include "platform/storage/boot_sector.h"
#include "platform/storage/fat_table.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/dos_calls.h"

namespace ravelton::testing {
namespace {

using platform::FatGeometry;
using platform::FatType;
using platform::ParseBootSector;

// Reports the refusal's reason without ending the test and gives a null pointer then. The pointer
// leads into `result`, so the caller must keep the result in a variable for as long as it uses the
// layout.
const FatGeometry* Parsed(const platform::Expected<FatGeometry, std::string>& result) {
    if (auto* why = (result ? nullptr : &result.error())) ADD_FAILURE() << *why;
    return (result ? &result.value() : nullptr);
}

class BootSector : public ::testing::Test {
protected:
    ImageDirectory dir;
};

TEST_F(BootSector, VolumesMadeByMkfsGiveTheirLayout) {
    std::string floppy = dir.MakeFloppy("a.img");
    // 1474560 bytes are 2880 sectors of 512, the size the total sector count is held against.
    auto result = ParseBootSector(ReadAt(floppy, 0, 512), 1474560);
    const FatGeometry* g = Parsed(result);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->type, FatType::Fat12);
    EXPECT_EQ(g->bytesPerSector, 512u);
    EXPECT_EQ(g->sectorsPerCluster, 1u);
    EXPECT_EQ(g->reservedSectors, 1u);
    EXPECT_EQ(g->fatCount, 2u);
    EXPECT_EQ(g->sectorsPerFat, 9u);
    EXPECT_EQ(g->rootEntries, 224u);
    EXPECT_EQ(g->totalSectors, 2880u);
    // The areas follow one another: 1 reserved sector and 2 FATs of 9 put the root directory at
    // 19; its 224 entries of 32 bytes fill 14 sectors, so data starts at 33. That leaves 2880 - 33
    // = 2847 clusters of one sector.
    EXPECT_EQ(g->rootDirectorySector, 19u);
    EXPECT_EQ(g->rootDirectorySectors, 14u);
    EXPECT_EQ(g->firstDataSector, 33u);
    EXPECT_EQ(g->clusterCount, 2847u);

    struct Case {
        const char* name;
        std::uint32_t kilobytes;
        const char* options;
        FatType type;
        std::uint32_t bytesPerSector;
    } cases[] = {
        {"fat16", 16384, "-F 16", FatType::Fat16, 512},
        {"fat32", 65536, "-F 32 -s 1", FatType::Fat32, 512},
        {"fat12-2048", 8192, "-S 2048", FatType::Fat12, 2048},
        {"fat16-4096", 65536, "-S 4096 -s 1 -F 16", FatType::Fat16, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string image = dir.MakeFat(std::string(c.name) + ".img", c.kilobytes, c.options);
        // The first 512 bytes are enough even where a sector has 2048 or 4096, since the fields
        // that are read lie within them.
        auto parsed = ParseBootSector(ReadAt(image, 0, 512), std::uint64_t{c.kilobytes} * 1024);
        const FatGeometry* v = Parsed(parsed);
        if (!v) continue;
        EXPECT_EQ(v->type, c.type);
        EXPECT_EQ(v->bytesPerSector, c.bytesPerSector);
        // Sectors are counted in the volume's own size: 8192 KB at 2048 bytes make 4096 sectors.
        EXPECT_EQ(v->totalSectors * v->bytesPerSector, std::uint64_t{c.kilobytes} * 1024);
        EXPECT_EQ(v->firstDataSector, v->reservedSectors + v->fatCount * v->sectorsPerFat + v->rootDirectorySectors);
        // FAT32 keeps its root directory in a cluster chain, so the fixed root area has no
        // sectors.
        if (c.type == FatType::Fat32) {
            EXPECT_EQ(v->rootCluster, 2u);
            EXPECT_EQ(v->fsInfoSector, 1u);
            EXPECT_EQ(v->rootDirectorySectors, 0u);
        }
    }
}

// A row's name as a test name: its letters and digits.
std::string TestName(const char* text) {
    // GoogleTest takes no spaces or punctuation in these names: "media byte 00h" becomes
    // mediabyte00h. Rows of one table must still differ after this, as duplicate names are
    // refused.
    std::string name;
    for (const char* c = text; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

// A value written little-endian over `width` bytes at a byte offset in the boot sector.
struct Patch {
    std::size_t offset;
    int width;
    std::uint64_t value;
};

struct Malformed {
    const char* name;
    bool fat32;                  // the base: a FAT32 boot sector, else a 1.44 MB floppy's
    std::vector<Patch> patches;  // one field (a total count is one field in two places)
    // A part of the expected message. Where a number is followed by a space, the space ends it, so
    // "sectors per cluster 3 " cannot match 30.
    const char* reason;
};

// Several rows depend on which check speaks first. A 16-bit FAT size (offset 22) of 0 makes the
// layout FAT32, so the floppy is refused for its 224 root entries; a size other than 0 makes the
// FAT32 volume an older layout without root entries. A total of 65525 + 33 sectors also runs past
// the floppy image, yet the cluster count must be the reason. With a FAT of one sector, data
// starts at 1 + 2 + 14 = 17, which gives 2880 - 17 = 2863 clusters. In the flags at offset 40,
// 0x0085 names FAT 5 as the active one.
const Malformed kMalformed[] = {
    {"bytes per sector 0", false, {{11, 2, 0}}, "bytes per sector 0 "},
    {"bytes per sector 256", false, {{11, 2, 256}}, "bytes per sector 256 "},
    {"bytes per sector 513", false, {{11, 2, 513}}, "bytes per sector 513 "},
    {"bytes per sector 8192", false, {{11, 2, 8192}}, "bytes per sector 8192 "},
    {"sectors per cluster 0", false, {{13, 1, 0}}, "sectors per cluster 0 "},
    {"sectors per cluster 3", false, {{13, 1, 3}}, "sectors per cluster 3 "},
    {"sectors per cluster 255", false, {{13, 1, 255}}, "sectors per cluster 255 "},
    {"no reserved sectors", false, {{14, 2, 0}}, "no reserved sectors"},
    {"no FATs", false, {{16, 1, 0}}, "number of FATs is 0"},
    {"media byte 00h", false, {{21, 1, 0x00}}, "media descriptor 00h"},
    {"100 root entries", false, {{17, 2, 100}}, "100 root entries do not fill whole sectors"},
    {"no root entries", false, {{17, 2, 0}}, "no root directory entries"},
    {"total sectors 0", false, {{19, 2, 0}, {32, 4, 0}}, "total sector count is 0"},
    {"total below the boot area", false, {{19, 2, 33}}, "leave no room for a cluster"},
    {"total past the image", false, {{19, 2, 2881}}, "run past the end"},
    {"FAT of one sector", false, {{22, 2, 1}}, "too few for 2863 clusters"},
    {"65525 clusters in a FAT16 layout", false, {{19, 2, 0}, {32, 4, 65525 + 33}}, "need FAT32"},
    {"16-bit FAT size 0 with root entries", false, {{22, 2, 0}}, "gives 224 root entries instead of 0"},
    {"FAT32 with a 16-bit FAT size", true, {{22, 2, 0x100}}, "no root directory entries"},
    {"FAT32 with root entries", true, {{17, 2, 512}}, "gives 512 root entries"},
    {"FAT32 with a 16-bit total", true, {{19, 2, 60000}}, "FAT32 layout with only 57950 clusters; FAT32 starts at 65525"},
    {"FAT32 version 1.0", true, {{42, 2, 0x0100}}, "version 1.0 is not 0.0"},
    {"FAT32 root cluster 0", true, {{44, 4, 0}}, "root directory cluster 0 "},
    {"FAT32 root cluster 1", true, {{44, 4, 1}}, "root directory cluster 1 "},
    {"FAT32 root cluster past the last", true, {{44, 4, 0x0FFFFFFF}}, "root directory cluster 268435455 "},
    {"FAT32 FATs beyond 32 bits", true, {{36, 4, 0xFFFFFFFF}}, "more than 32 bits can count"},
    {"FAT32 FAT too small", true, {{36, 4, 100}}, "too few for"},
    {"FAT32 with too few clusters", true, {{32, 4, 60000}}, "FAT32 layout with only"},
    {"FAT32 active FAT missing", true, {{40, 2, 0x0085}}, "active FAT 5"},
    {"FAT32 active FAT one past the last", true, {{40, 2, 0x0082}}, "active FAT 2 is not one of the 2 copies"},
    {"FAT32 total 0", true, {{32, 4, 0}}, "total sector count is 0"},
};

void PrintTo(const Malformed& row, std::ostream* out) { *out << row.name; }

class MalformedBootSector : public ::testing::TestWithParam<Malformed> {};

// Builds a good image, changes one field of its boot sector in memory and expects the refusal to
// name that field's fault. The image on disk stays as it was made.
TEST_P(MalformedBootSector, IsRefusedWithItsReason) {
    const Malformed& c = GetParam();
    ImageDirectory dir;
    std::string image = c.fat32 ? dir.MakeFat("base.img", 65536, "-F 32 -s 1") : dir.MakeFloppy("base.img");
    std::uint64_t bytes = c.fat32 ? 65536 * 1024 : 1474560;
    Bytes sector = ReadAt(image, 0, 512);
    // The unchanged sector must be accepted first; otherwise a bad base would make the row pass
    // for the wrong reason.
    ASSERT_TRUE(ParseBootSector(sector, bytes).has_value());
    for (const Patch& p : c.patches) PutLe(sector, p.offset, p.value, p.width);
    auto result = ParseBootSector(sector, bytes);
    ASSERT_FALSE(result.has_value()) << "accepted";
    SCOPED_TRACE(result.error());
    EXPECT_NE(result.error().find(c.reason), std::string::npos) << result.error();
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedBootSector, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return TestName(info.param.name); });

// Volumes at the limits of the FAT types and of the FAT's size. The cluster counts are what
// fsck.fat -v counts; each FAT volume's last three clusters hold a file (the filler before it
// leaves no others free), read and written through DOS and checked with mtools and fsck.fat.
struct Limit {
    const char* name;
    std::uint64_t sectors;  // formatted by mkfs.fat
    const char* options;
    std::vector<Patch> patches;   // then these boot sector fields
    std::uint64_t volumeSectors;  // and the image cut to this
    // The count of data clusters, without the two reserved FAT entries.
    std::uint32_t clusters;
    FatType type;
    // Text to look for in the drive's notFatReason.
    const char* refused;  // nullptr: a FAT volume
};

// One sector per cluster, one reserved sector, two FATs and 512 root entries (32 sectors), so the
// cluster count is the sectors less 33 less both FATs. For 4141 sectors with FATs of 12 that is
// 4141 - 33 - 24 = 4084.
constexpr const char* kFat12 = "-F 12 -s 1 -R 1 -f 2 -r 512";
constexpr const char* kFat16 = "-F 16 -s 1 -R 1 -f 2 -r 512";
// No root area here, but 32 reserved sectors: 66581 - 32 - 2 * 512 = 65525 clusters.
constexpr const char* kFat32 = "-F 32 -s 1 -R 32 -f 2";

// The type changes between 4084 and 4085 clusters and between 65524 and 65525. In the full rows
// the entries end exactly at a sector's end: 1022 + 2 entries of 12 bits are 1536 bytes, 3
// sectors. In the short FAT12 row 2 sectors hold 1024 * 8 / 12 = 682 entries, and 3 reserved
// sectors instead of 1 keep the data at 3 + 4 + 32 = 39, where 1 + 6 + 32 had it.
const Limit kLimits[] = {
    {"4084 clusters are FAT12", 4141, kFat12, {}, 4141, 4084, FatType::Fat12, nullptr},
    // mkfs.fat makes no FAT16 below 4087 clusters: two are cut off its end.
    {"4085 clusters are FAT16", 4152, kFat16, {{19, 2, 4150}}, 4150, 4085, FatType::Fat16, nullptr},
    {"65524 clusters are FAT16", 66069, kFat16, {}, 66069, 65524, FatType::Fat16, nullptr},
    {"65525 clusters are FAT32", 66581, kFat32, {}, 66581, 65525, FatType::Fat32, nullptr},
    // FATs with room for exactly the clusters and the two reserved entries, then the same
    // volume with a FAT one sector smaller (and the reserved area one larger per FAT, so the
    // clusters stay where they were).
    {"a FAT12 FAT exactly full", 1061, kFat12, {}, 1061, 1022, FatType::Fat12, nullptr},
    {"a FAT16 FAT exactly full", 4159, kFat16, {}, 4159, 4094, FatType::Fat16, nullptr},
    {"a FAT32 FAT exactly full", 66720, kFat32, {}, 66720, 65662, FatType::Fat32, nullptr},
    {"a FAT12 FAT a sector short",
     1061,
     kFat12,
     {{22, 2, 2}, {14, 2, 3}},
     1061,
     1022,
     FatType::Fat12,
     "a FAT of 2 sectors holds 682 entries, too few for 1022 clusters"},
    {"a FAT16 FAT a sector short",
     4159,
     kFat16,
     {{22, 2, 15}, {14, 2, 3}},
     4159,
     4094,
     FatType::Fat16,
     "a FAT of 15 sectors holds 3840 entries, too few for 4094 clusters"},
    {"a FAT32 FAT a sector short",
     66720,
     kFat32,
     {{36, 4, 512}, {14, 2, 34}},
     66720,
     65662,
     FatType::Fat32,
     "a FAT of 512 sectors holds 65536 entries, too few for 65662 clusters"},
};

void PrintTo(const Limit& row, std::ostream* out) { *out << row.name; }

class FatGeometryLimits : public ::testing::TestWithParam<Limit> {};

TEST_P(FatGeometryLimits, TheClusterCountGivesTheTypeAndTheLastClusterIsUsed) {
    const Limit& c = GetParam();
    ImageDirectory dir;
    std::string image = dir.MakeFatSectors("limit.img", c.sectors, c.options);
    // The clusters of the unchanged image: a refused row keeps them, an accepted one is counted again.
    FsckLayout made = FsckVerbose(image);
    Bytes boot = ReadAt(image, 0, 512);
    for (const Patch& p : c.patches) PutLe(boot, p.offset, p.value, p.width);
    WriteAt(image, 0, boot);
    // Cuts the image to the patched total. Where volumeSectors equals sectors, the size stays the
    // same.
    std::filesystem::resize_file(image, c.volumeSectors * 512);
    FsckLayout layout = c.refused ? made : FsckVerbose(image);
    EXPECT_EQ(layout.clusters, c.clusters) << "the fixture is not what the row says";

    // A volume that is not FAT still attaches: `fat` is then empty and notFatReason says why, so
    // the attach itself must succeed for refused rows too.
    auto attached = platform::AttachDisk('D', ImageDrive(image));
    ASSERT_TRUE(attached.has_value()) << attached.error();
    const platform::DiskDrive& drive = attached.value();
    if (c.refused) {
        EXPECT_FALSE(drive.fat);
        EXPECT_NE(drive.notFatReason.find(c.refused), std::string::npos) << drive.notFatReason;
        return;
    }
    ASSERT_TRUE(drive.fat) << drive.notFatReason;
    EXPECT_EQ(drive.fat->type, c.type);
    EXPECT_EQ(drive.fat->clusterCount, c.clusters);
    EXPECT_EQ(layout.entryBits, c.type == FatType::Fat12 ? 12 : c.type == FatType::Fat16 ? 16 : 32);

    const std::uint32_t clusterBytes = 512;
    const std::uint32_t free = c.clusters - (c.type == FatType::Fat32 ? 1 : 0);  // FAT32's root takes one
    std::string filler = dir.Path("filler"), last = dir.Path("last");
    { std::ofstream create(filler, std::ios::binary); }
    // The file is grown without writing data, and takes up all free clusters but three: with 4084
    // clusters, 4081.
    std::filesystem::resize_file(filler, std::uint64_t{free - 3} * clusterBytes);
    Bytes lastBytes(3 * clusterBytes);
    // i * 13 alone repeats every 256 bytes and would make the clusters equal; adding i / 256 sets
    // them apart, so clusters read in the wrong order show up.
    for (std::size_t i = 0; i < lastBytes.size(); ++i) lastBytes[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
    WriteFile(last, lastBytes);
    // The filler must go in first, so that the three clusters left for LAST.BIN are the volume's
    // last.
    ASSERT_TRUE(Shell("mcopy -i " + Quoted(image) + " " + Quoted(filler) + " ::FILL.BIN && mcopy -i " + Quoted(image) + " " +
                      Quoted(last) + " ::LAST.BIN"));
    // Clusters 2 .. clusters + 1 exist: the file ends in the last of them.
    EXPECT_EQ(ShellOutput("mshowfat -i " + Quoted(image) + " ::LAST.BIN"),
              "::/LAST.BIN <" + std::to_string(c.clusters - 1) + "-" + std::to_string(c.clusters + 1) + ">\n");

    platform::MachineConfig config = BareConfig();
    config.Drive('D') = ImageDrive(image);
    TestMachine machine(config);
    DosCalls dos(*machine);
    auto read = dos.ReadAll("D:\\LAST.BIN");
    ASSERT_TRUE(std::holds_alternative<Bytes>(read)) << std::get<std::uint16_t>(read);
    EXPECT_EQ(std::get<Bytes>(read), lastBytes);
    EXPECT_EQ(std::get<Bytes>(read), Mtype(image, "LAST.BIN"));

    // A write from the second cluster to the file's (and the data area's) last byte is taken;
    // the same moved on by one byte passes the end and changes nothing.
    Registers opened = dos.Call(0x3D02, "D:\\LAST.BIN");
    ASSERT_FALSE(opened.carry());
    const Bytes patch(600, 0xC5);
    // 1536 - 600 = 936, which lies in the second cluster (512 to 1023), so the write also crosses
    // into the third.
    const std::uint32_t at = static_cast<std::uint32_t>(lastBytes.size() - patch.size());
    dos.Seek(opened.ax, at);
    Registers written = dos.Write(opened.ax, patch);
    EXPECT_FALSE(written.carry());
    EXPECT_EQ(written.ax, patch.size());
    Bytes afterWrite = ReadFile(image);
    // 937 + 600 = 1537 is one byte more than three clusters hold, and the full volume has no
    // fourth to give.
    dos.Seek(opened.ax, at + 1);
    Registers past = dos.Write(opened.ax, patch);
    EXPECT_TRUE(past.carry());
    EXPECT_EQ(past.ax, 5);
    // Comparing the whole image shows that the FATs and the directory entry are untouched too, not
    // just the file's data.
    EXPECT_EQ(ReadFile(image), afterWrite);
    // The handle is closed before mtools and fsck.fat judge the image.
    EXPECT_FALSE(dos.Call(0x3E00, "", 0, opened.ax).carry());
    std::copy(patch.begin(), patch.end(), lastBytes.begin() + at);
    EXPECT_EQ(Mtype(image, "LAST.BIN"), lastBytes);
    EXPECT_TRUE(FsckClean(image));
}

INSTANTIATE_TEST_SUITE_P(Table, FatGeometryLimits, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return TestName(info.param.name); });

TEST_F(BootSector, AForeignOrBlankBootSectorIsNotFat) {
    Bytes zeros(512, 0);
    zeros[510] = 0x55;
    // With the 55h AAh signature in place, the refusal has to come from the other fields.
    zeros[511] = 0xAA;
    Bytes exfat = zeros;
    std::string name = "EXFAT   ";
    std::copy(name.begin(), name.end(), exfat.begin() + 3);
    exfat[108] = 9;  // exFAT keeps its sector size as a shift, far from the BPB
    // The size given is 1 GB, so the image cannot be refused as too small.
    for (const Bytes& sector : {zeros, exfat}) EXPECT_FALSE(ParseBootSector(sector, 1 << 30).has_value());
}

// The clusters of a file, as its directory entry and the FAT give them.
std::vector<std::uint32_t> ChainOf(platform::BlockDevice& volume, const FatGeometry& g, std::uint32_t first,
                                   platform::ChainEnd* end = nullptr) {
    std::vector<std::uint32_t> clusters;
    // Returning true keeps the walk going to the chain's end; what Walk returns tells how the
    // chain ended.
    platform::ChainEnd e = platform::FatTable(volume, g).Walk(first, [&](std::uint32_t c) {
        clusters.push_back(c);
        return true;
    });
    if (end) *end = e;
    return clusters;
}

TEST_F(BootSector, Fat32EntriesAreReadWithoutTheirTopFourBits) {
    std::string image = dir.MakeFat("fat32.img", 65536, "-F 32 -s 1");
    MemoryDisk disk = MemoryDisk::FromImage(image);
    const FatGeometry g = ParseBootSector(ReadAt(image, 0, 512), disk.SectorCount() * 512).value();
    // A FAT32 entry has 4 bytes, so cluster 2's entry starts 8 bytes into the first FAT.
    std::uint64_t entry2 = g.FatSector(0) * 512 + 2 * 4;
    // Without its top four bits the entry is 3, so the chain goes on to cluster 3, whose entry
    // becomes 0x0FFFFFFF, an end mark. Read whole, 0xF0000003 would point far outside the volume.
    disk.Put(entry2, 0xF0000003, 4);
    disk.Put(entry2 + 4, 0x1FFFFFFF, 4);  // an end mark with its top bits set
    platform::ChainEnd end;
    EXPECT_EQ(ChainOf(disk, g, 2, &end), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(end.fault, platform::ChainFault::None);
}

TEST_F(BootSector, AFat32RootClusterNotInUseIsNotAFatVolume) {
    std::string image = dir.MakeFat("fat32.img", 65536, "-F 32 -s 1");
    const FatGeometry g = ParseBootSector(ReadAt(image, 0, 512), 65536 * 1024).value();
    // An entry of 0 marks a cluster as free. The boot sector itself stays valid, so the fault
    // shows only once the FAT is read, which happens in AttachDisk.
    WriteAt(image, g.FatSector(0) * 512 + g.rootCluster * 4, Bytes{0, 0, 0, 0});
    auto attached = platform::AttachDisk('D', ImageDrive(image));
    ASSERT_TRUE(attached.has_value());
    const platform::DiskDrive& drive = attached.value();
    EXPECT_FALSE(drive.fat);
    EXPECT_NE(drive.notFatReason.find("root directory cluster 2 is not in use"), std::string::npos) << drive.notFatReason;
    // The drive keeps its device for raw sector access: 65536 * 1024 / 512 = 131072 sectors.
    EXPECT_EQ(drive.device->SectorCount(), 131072u);
}

}  // namespace
}  // namespace ravelton::testing
