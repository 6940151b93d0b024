// The cluster-to-file map: on volumes mtools made, every cluster mshowfat gives a file or a
// directory is that one's, in chain order; a deleted entry names its first cluster; and damage
// (loops, shared clusters, chains into free clusters, directories at their ancestors) ends the
// build quickly with the fault named; a shared cluster names every chain through it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/storage/boot_sector.h"
#include "platform/storage/cluster_map.h"
#include "tests/fixtures/disk_images.h"

namespace ravelton::testing {
namespace {

using platform::ClusterMap;
using platform::ClusterRun;
using platform::FatGeometry;
using Kind = ClusterMap::Kind;
using FaultKind = ClusterMap::FaultKind;

// The kilobytes and options go to MakeFat as they stand, so a new row needs a size that suits the
// FAT type its options ask for.
struct Volume {
    const char* name;
    std::uint32_t kilobytes;
    const char* options;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const Volume& volume, std::ostream* out) { *out << volume.name; }

// The names do more than label: they become image file names and test name suffixes, which
// GoogleTest limits to letters, digits and underscores, and the region test compares against
// "fat32" to choose a minfo field.
const Volume kVolumes[] = {{"fat12", 1440, "-F 12"}, {"fat16", 16384, "-F 16"}, {"fat32", 65536, "-F 32 -s 1"}};

// A tree with a fragmented file deep in it and a deleted one:
//   \HEAD.BIN  \DOCS\  \DOCS\SUB\TAIL.BIN  \DOCS\SUB\FRAG.BIN (in the hole GAP.BIN left, then on)
class ClusterMapOf : public ::testing::TestWithParam<Volume> {
protected:
    // The order of steps makes the fragmentation. GAP.BIN's five clusters lie between HEAD.BIN and
    // TAIL.BIN, so deleting it leaves a hole of five; FRAG.BIN then needs ten, fills the hole and
    // has to go on after TAIL.BIN. Copying FRAG.BIN before the mdel, or leaving TAIL.BIN out,
    // would give one run and the tests would lose their subject.
    void SetUp() override {
        image = dir.MakeFat(std::string(GetParam().name) + ".img", GetParam().kilobytes, GetParam().options);
        clusterBytes = FsckVerbose(image).clusterBytes;
        ASSERT_TRUE(Shell("mmd -i " + Quoted(image) + " ::DOCS ::DOCS/SUB"));
        ASSERT_TRUE(Copy("HEAD.BIN", 3 * clusterBytes) && Copy("DOCS/GAP.BIN", 5 * clusterBytes) &&
                    Copy("DOCS/SUB/TAIL.BIN", 100));
        ASSERT_TRUE(Shell("mdel -i " + Quoted(image) + " ::DOCS/GAP.BIN"));
        // On FAT32 mcopy goes on after the last allocated cluster noted in the FSInfo sector;
        // unless that is forgotten, FRAG.BIN would skip the hole.
        ForgetNextFree(image);
        // The one byte over nine clusters forces a tenth, so the last cluster is almost empty and
        // the size has to be rounded up to get the chain length.
        ASSERT_TRUE(Copy("DOCS/SUB/FRAG.BIN", 9 * clusterBytes + 1));
        ASSERT_TRUE(Copy("GONE.TXT", 10));
        // The cluster has to be asked for while the file still exists, as mshowfat looks it up by
        // name; after the mdel its FAT entry is free again.
        gone = MshowfatClusters(image, "GONE.TXT");
        ASSERT_EQ(gone.size(), 1u);
        ASSERT_TRUE(Shell("mdel -i " + Quoted(image) + " ::GONE.TXT"));
        // Taken only when the image is finished. From here on the tests damage this disk in
        // memory, while the mtools helpers and SlotOf go on reading the unchanged image file.
        disk = MemoryDisk::FromImage(image);
        g = platform::ParseBootSector(ReadAt(image, 0, 512), disk.SectorCount() * 512).value();
    }
    // Each call overwrites the same host file, and the name is a path from the volume's root with
    // forward slashes. The content is all 'x', so file data can't be mistaken for a directory slot
    // by SlotOf.
    bool Copy(const std::string& name, std::size_t bytes) {
        WriteFile(dir.Path("host.bin"), Bytes(bytes, 'x'));
        return Shell("mcopy -i " + Quoted(image) + " " + Quoted(dir.Path("host.bin")) + " ::" + name);
    }
    // Builds afresh from the disk as it is now, so damage must be put in before the call. The time
    // limit is there for the damaged chains: a walk has to end by noticing the loop, not by
    // wearing itself out.
    ClusterMap Map() {
        auto started = std::chrono::steady_clock::now();
        auto built = ClusterMap::Build(disk, g);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        return std::move(built).value();
    }
    // Sets an entry of the active FAT; a FAT12 entry keeps the half byte it shares.
    void PutFat(std::uint32_t cluster, std::uint32_t value) {
        std::uint64_t fat = g.FatSector(g.activeFat) * 512;
        switch (g.type) {
            case platform::FatType::Fat12: {
                // Two FAT12 entries share three bytes. Cluster 5 starts at byte 7 (5 * 3 / 2) and
                // takes the upper 12 bits of the pair, so the low half byte, which belongs to
                // cluster 4, is kept; cluster 4 starts at byte 6 and takes the lower 12 bits,
                // keeping the top half byte for cluster 5.
                std::uint64_t at = fat + cluster * 3 / 2;
                std::uint32_t pair = disk.At(at) | disk.At(at + 1) << 8;
                pair = (cluster & 1) ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | value;
                disk.Put(at, pair, 2);
                break;
            }
            case platform::FatType::Fat16: disk.Put(fat + cluster * 2, value, 2); break;
            // The cluster is widened before it is multiplied, so the byte offset is computed in 64
            // bits. All 32 bits of the entry are replaced, its reserved top four included.
            case platform::FatType::Fat32: disk.Put(fat + std::uint64_t{cluster} * 4, value, 4); break;
        }
    }
    // The highest end-of-chain value of each type. Eight less is that type's bad-cluster mark,
    // such as 0xFFF - 8 = 0xFF7, which the first test relies on.
    std::uint32_t EndMark() const {
        return g.type == platform::FatType::Fat12 ? 0xFFF : g.type == platform::FatType::Fat16 ? 0xFFFF : 0x0FFFFFFF;
    }
    // The byte offset of the directory slot of `raw` ("SUB        ") in the image.
    std::uint64_t SlotOf(const std::string& raw) {
        Bytes all = ReadFile(image);
        // Directory entries are 32 bytes and directories start on sector boundaries, so steps of
        // 32 from the image's start meet every slot. The first match wins, so `raw` must be unique
        // in the image.
        for (std::size_t at = 0; at + 32 <= all.size(); at += 32)
            if (std::equal(raw.begin(), raw.end(), all.begin() + static_cast<std::ptrdiff_t>(at))) return at;
        ADD_FAILURE() << raw << " not found";
        return 0;
    }

    ImageDirectory dir;
    std::string image;
    std::uint32_t clusterBytes = 0;
    // The clusters GONE.TXT had before it was deleted.
    std::vector<std::uint32_t> gone;
    // Empty only until SetUp replaces it with the image's contents.
    MemoryDisk disk{0};
    FatGeometry g;
};

TEST_P(ClusterMapOf, EveryClusterMshowfatGivesIsItsOwnersInChainOrder) {
    // Checked first so that the empty fault list expected below rests on a volume fsck also finds
    // in order.
    ASSERT_TRUE(FsckClean(image));
    ClusterMap map = Map();
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(map.Faults().empty()) << map.Faults().front().path;
    struct Expected {
        const char* mtools;
        const char* path;
        Kind kind;
        std::uint32_t size;
    } expected[] = {
        {"HEAD.BIN", "\\HEAD.BIN", Kind::File, 3 * clusterBytes},
        {"DOCS", "\\DOCS", Kind::Directory, 0},
        {"DOCS/SUB", "\\DOCS\\SUB", Kind::Directory, 0},
        {"DOCS/SUB/TAIL.BIN", "\\DOCS\\SUB\\TAIL.BIN", Kind::File, 100},
        {"DOCS/SUB/FRAG.BIN", "\\DOCS\\SUB\\FRAG.BIN", Kind::File, 9 * clusterBytes + 1},
    };
    std::size_t owned = 0;
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.path);
        std::vector<std::uint32_t> clusters = MshowfatClusters(image, e.mtools);
        ASSERT_FALSE(clusters.empty());
        for (std::uint32_t i = 0; i < clusters.size(); ++i) {
            ClusterMap::Owner owner = map.OwnerOf(clusters[i]);
            EXPECT_EQ(owner.kind, e.kind) << "cluster " << clusters[i];
            EXPECT_EQ(owner.path, e.path);
            EXPECT_EQ(owner.index, i);
            EXPECT_EQ(owner.size, e.size);
        }
        owned += clusters.size();
        // A single run of ten clusters starting at 20 would end at 20 + 10 - 1 = 29; any other
        // last cluster shows that the chain jumps. Without the jump, chain order would be no more
        // than numeric order.
        if (std::string(e.mtools) == "DOCS/SUB/FRAG.BIN") {
            EXPECT_NE(clusters.back(), clusters.front() + clusters.size() - 1) << "the file is in two runs";
        }
    }
    // Deleting overwrites the first byte of the name in the directory slot, so the G is lost and
    // shown as '?', while the size and first cluster are still there to read.
    ClusterMap::Owner deleted = map.OwnerOf(gone[0]);
    EXPECT_EQ(deleted.kind, Kind::Deleted);
    EXPECT_EQ(deleted.path, "\\?ONE.TXT");
    EXPECT_EQ(deleted.size, 10u);
    // Only FAT32 keeps its root directory in data clusters, so only there does the root add to the
    // owned count; the count takes it to be one cluster long.
    if (g.type == platform::FatType::Fat32) {
        EXPECT_EQ(map.OwnerOf(g.rootCluster).kind, Kind::Directory);
        EXPECT_EQ(map.OwnerOf(g.rootCluster).path, "\\");
        ++owned;
    }
    // Every other cluster is free (the deleted file's first among them, in the FAT).
    std::size_t free = 0;
    for (std::uint32_t c = 2; c <= g.MaxCluster(); ++c) free += map.OwnerOf(c).kind == Kind::Free;
    // The extra one is GONE.TXT's cluster, which the map calls Deleted and not Free. GAP.BIN adds
    // nothing, because FRAG.BIN has taken over its clusters.
    EXPECT_EQ(free + owned + 1, g.clusterCount);

    // Clusters on no chain: marked bad (an odd and an even one, for FAT12's halves), or in use.
    const std::uint32_t last = g.MaxCluster();
    const std::uint32_t badMark = EndMark() - 8;
    PutFat(last, badMark);
    PutFat(last - 1, badMark);
    // An end mark on a cluster that no directory entry or link leads to: in use by the FAT, but
    // with no owner, hence Lost. The cluster before it is left alone and must still be Free.
    PutFat(last - 2, EndMark());
    ClusterMap marked = Map();
    EXPECT_EQ(marked.OwnerOf(last).kind, Kind::Bad);
    EXPECT_EQ(marked.OwnerOf(last - 1).kind, Kind::Bad);
    EXPECT_EQ(marked.OwnerOf(last - 2).kind, Kind::Lost);
    EXPECT_EQ(marked.OwnerOf(last - 3).kind, Kind::Free);
}

TEST_P(ClusterMapOf, DamageEndsTheBuildWithTheFaultNamedAndOneOwnerACluster) {
    const std::vector<std::uint32_t> head = MshowfatClusters(image, "HEAD.BIN");
    const std::vector<std::uint32_t> frag = MshowfatClusters(image, "DOCS/SUB/FRAG.BIN");
    const std::vector<std::uint32_t> tail = MshowfatClusters(image, "DOCS/SUB/TAIL.BIN");
    const std::vector<std::uint32_t> docs = MshowfatClusters(image, "DOCS");
    // The volume's last cluster, which the small tree leaves free; one more is the first number
    // out of range.
    const std::uint32_t lastFree = g.MaxCluster();
    // The trailing 0x10 is the directory attribute that follows the 11 name bytes. In the slot,
    // offset 26 holds the low word of the first cluster and offset 20 the high word, so 0xFFF0
    // with 0x0FFF makes 0x0FFFFFF0 on FAT32, while the low word alone is already past the end on
    // FAT12 and FAT16.
    const std::uint64_t sub = SlotOf("SUB        \x10");
    struct Case {
        const char* name;
        // The damage acts on the fixture's `disk` when it is called, so it must run after the
        // clean copy is put back.
        std::function<void()> damage;
        FaultKind fault;
        const char* path;
    } cases[] = {
        {"a file's chain back to its start", [&] { PutFat(frag.back(), frag.front()); }, FaultKind::Loop,
         "\\DOCS\\SUB\\FRAG.BIN"},
        {"a cluster linking to itself", [&] { PutFat(head[1], head[1]); }, FaultKind::Loop, "\\HEAD.BIN"},
        {"a chain into another file's", [&] { PutFat(tail[0], head[1]); }, FaultKind::SharedCluster, "\\DOCS\\SUB\\TAIL.BIN"},
        {"a chain into a free cluster", [&] { PutFat(head[0], lastFree); }, FaultKind::BrokenLink, "\\HEAD.BIN"},
        {"a link past the last cluster", [&] { PutFat(head[0], lastFree + 1); }, FaultKind::BrokenLink, "\\HEAD.BIN"},
        {"a chain cut short", [&] { PutFat(head[0], EndMark()); }, FaultKind::ShortChain, "\\HEAD.BIN"},
        {"a directory's chain back to itself", [&] { PutFat(docs.back(), docs.front()); }, FaultKind::Loop, "\\DOCS"},
        {"a subdirectory at its parent", [&] { disk.Put(sub + 26, docs.front(), 2); }, FaultKind::BadDirectory, "\\DOCS\\SUB"},
        {"a subdirectory at cluster 0", [&] { disk.Put(sub + 26, 0, 2); }, FaultKind::BadDirectory, "\\DOCS\\SUB"},
        {"a subdirectory past the last cluster", [&] { disk.Put(sub + 26, 0xFFF0, 2), disk.Put(sub + 20, 0x0FFF, 2); },
         FaultKind::BadDirectory, "\\DOCS\\SUB"},
    };
    const MemoryDisk clean = disk;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        disk = clean;
        c.damage();
        ClusterMap map = Map();
        bool named = false;
        // One matching kind and path is enough; the same damage may lead to other faults as well,
        // and these are not checked.
        for (const ClusterMap::Fault& f : map.Faults()) named |= f.kind == c.fault && f.path == c.path;
        EXPECT_TRUE(named);
        // Each chain cluster once: the walk of a file's clusters gives increasing indexes.
        std::map<std::string, std::uint32_t> clusters;
        for (std::uint32_t cl = 2; cl <= g.MaxCluster(); ++cl) {
            ClusterMap::Owner owner = map.OwnerOf(cl);
            if (owner.kind == Kind::File || owner.kind == Kind::Directory) ++clusters[owner.path];
        }
        // FRAG.BIN is the longest file with ten clusters, so ten plus the length of DOCS bounds
        // what one path may own, even when its chain loops.
        for (const auto& [path, count] : clusters) EXPECT_LE(count, 10u + docs.size()) << path;
        if (c.fault == FaultKind::SharedCluster) {
            EXPECT_EQ(map.OwnerOf(head[1]).path, "\\HEAD.BIN") << "the first chain keeps it";
        }
        // The free cluster's own entry is still 0, yet the map gives it to the file that links to
        // it, at index 1 right after head[0], and not to the free space.
        if (std::string(c.name) == "a chain into a free cluster") {
            EXPECT_EQ(map.OwnerOf(lastFree).path, "\\HEAD.BIN");
            EXPECT_EQ(map.OwnerOf(lastFree).index, 1u);
        }
    }
}

// A shared cluster names every chain through it, whichever took it first, each with its own
// place in its chain; a chain that joins a looping one still stops.
TEST_P(ClusterMapOf, ASharedClusterNamesEveryHolder) {
    const std::vector<std::uint32_t> head = MshowfatClusters(image, "HEAD.BIN");
    const std::vector<std::uint32_t> frag = MshowfatClusters(image, "DOCS/SUB/FRAG.BIN");
    const std::vector<std::uint32_t> tail = MshowfatClusters(image, "DOCS/SUB/TAIL.BIN");
    const std::vector<std::uint32_t> docs = MshowfatClusters(image, "DOCS");
    using Held = std::vector<std::pair<std::string, std::uint32_t>>;  // path, index in its chain
    // `holders` lists the expected chains in order, the owner first. With head.back() linked to
    // frag[0], HEAD.BIN holds its own clusters at 0 to 2, frag[0] at 3 and frag[1] at 4, while
    // FRAG.BIN still counts frag[1] as 1. In the looping case TAIL.BIN has tail[0] at 0 and
    // frag[0] at 1, so FRAG.BIN's tenth cluster is at 10 for it and at 9 for FRAG.BIN.
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::uint32_t cluster;
        Held holders;
    } cases[] = {
        {"a file's chain into another's",
         [&] { PutFat(tail[0], head[1]); },
         head[2],
         {{"\\HEAD.BIN", 2}, {"\\DOCS\\SUB\\TAIL.BIN", 2}}},
        {"a file's chain into a directory",
         [&] { PutFat(tail[0], docs[0]); },
         docs[0],
         {{"\\DOCS", 0}, {"\\DOCS\\SUB\\TAIL.BIN", 1}}},
        {"a file's chain into one read later",
         [&] { PutFat(head.back(), frag[0]); },
         frag[1],
         {{"\\HEAD.BIN", 4}, {"\\DOCS\\SUB\\FRAG.BIN", 1}}},
        {"a chain into a looping one",
         [&] { PutFat(frag.back(), frag[0]), PutFat(tail[0], frag[0]); },
         frag.back(),
         {{"\\DOCS\\SUB\\TAIL.BIN", 10}, {"\\DOCS\\SUB\\FRAG.BIN", 9}}},
    };
    const MemoryDisk clean = disk;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        disk = clean;
        c.damage();
        ClusterMap map = Map();
        Held held;
        for (const ClusterMap::Owner& o : map.HoldersOf(c.cluster)) held.emplace_back(o.path, o.index);
        // Compares order as well as content, so a change in the order directories are read in
        // shows up here.
        EXPECT_EQ(held, c.holders);
        EXPECT_EQ(map.OwnerOf(c.cluster).path, c.holders[0].first) << "the first holder is the owner";
        // Each cluster once per holder: no chain walked round its loop.
        std::map<std::string, std::uint32_t> clusters;
        for (std::uint32_t cl = 2; cl <= g.MaxCluster(); ++cl)
            for (const ClusterMap::Owner& o : map.HoldersOf(cl))
                if (o.kind == Kind::File || o.kind == Kind::Directory) ++clusters[o.path];
        // The longest chain in these cases is HEAD.BIN's three clusters plus FRAG.BIN's ten, 13 in
        // all. A second lap counted for TAIL.BIN would give it 1 + 10 + 10 = 21 and break the
        // limit.
        for (const auto& [path, count] : clusters) EXPECT_LE(count, 16u) << path;
    }
    // Two entries of one name: each holds its own clusters, the second counted as such.
    disk = clean;
    // Writes F, R, A, G low byte first over the first four name bytes. Both names are padded with
    // blanks and end in BIN, so this alone makes the two entries' paths equal.
    disk.Put(SlotOf("TAIL    BIN"), 'F' | 'R' << 8 | 'A' << 16 | std::uint64_t{'G'} << 24, 4);
    ClusterMap map = Map();
    EXPECT_EQ(map.OwnerOf(tail[0]).path, "\\DOCS\\SUB\\FRAG.BIN");
    // One of the two must count 0 and the other 1; which entry comes first in the directory is
    // left open.
    EXPECT_EQ(map.OwnerOf(tail[0]).sameName + map.OwnerOf(frag[0]).sameName, 1u);
    EXPECT_NE(map.OwnerOf(tail[0]).sameName, map.OwnerOf(frag[0]).sameName);
}

INSTANTIATE_TEST_SUITE_P(Volumes, ClusterMapOf, ::testing::ValuesIn(kVolumes),
                         [](const ::testing::TestParamInfo<Volume>& info) { return std::string(info.param.name); });

// The regions of a volume by sector, at each boundary minfo's figures give.
TEST(VolumeRegions, EachBoundaryIsWhereMinfoPutsIt) {
    ImageDirectory dir;
    for (const Volume& v : kVolumes) {
        SCOPED_TRACE(v.name);
        std::string image = dir.MakeFat(std::string(v.name) + ".img", v.kilobytes, v.options);
        // If minfo fails the text is empty, and each field lookup then records a failure and gives
        // 0.
        std::string info = ShellOutput("minfo -i " + Quoted(image)).value_or("");
        auto field = [&](const std::string& name) {  // "name: 4" or "name=4"
            std::size_t at = info.find(name);
            EXPECT_NE(at, std::string::npos) << name;
            // The lambda returns a value, so it can't use an ASSERT macro, which returns nothing;
            // it leaves by hand before the search position is used.
            if (at == std::string::npos) return 0ull;
            at += name.size();
            return std::stoull(info.substr(info[at] == '=' ? at + 1 : at + 2));
        };
        std::uint64_t reserved = field("reserved (boot) sectors"), fats = field("fats");
        // On FAT32 the 16-bit sectors-per-FAT field is zero and the real length is in the 32-bit
        // one, which minfo prints under another name.
        std::uint64_t perFat = std::string(v.name) == "fat32" ? field("Big fatlen") : field("sectors per fat");
        // A slot is 32 bytes, so 224 slots fill 224 * 32 / 512 = 14 sectors. FAT32 has no fixed
        // root directory and gets 0, which moves the data area up against the FATs.
        std::uint64_t rootSectors = field("max available root directory slots") * 32 / 512;
        std::uint64_t perCluster = field("cluster size");
        Bytes boot = ReadAt(image, 0, 512);
        FatGeometry g = platform::ParseBootSector(boot, std::filesystem::file_size(image)).value();
        // With 1 reserved sector, two FATs of 9 and 14 root sectors, for example, data would start
        // at sector 1 + 18 + 14 = 33.
        std::uint64_t data = reserved + fats * perFat + rootSectors;
        using R = platform::VolumeRegion;
        // The last field is the FAT copy for a Fat row and the cluster number for a Data row; for
        // other regions it isn't compared.
        struct Row {
            std::uint64_t sector;
            R region;
            std::uint32_t copyOrCluster;
        };
        // Regions are probed at their first and last sectors, where an off-by-one would show. The
        // FAT rows expect exactly two copies, numbered 0 and 1, and data clusters count from 2.
        // The sector before the data belongs to the root directory, or to the second FAT where
        // there is no fixed root.
        std::vector<Row> rows = {
            {0, R::BootSector, 0},
            {reserved, R::Fat, 0},
            {reserved + perFat - 1, R::Fat, 0},
            {reserved + perFat, R::Fat, 1},
            {reserved + fats * perFat - 1, R::Fat, 1},
            {data - 1, rootSectors ? R::RootDirectory : R::Fat, rootSectors ? 0u : 1u},
            {data, R::Data, 2},
            {data + perCluster, R::Data, 3},
            {data + perCluster * g.clusterCount - 1, R::Data, g.MaxCluster()},
        };
        // With a single reserved sector that is the boot sector itself, and sector 1 is already
        // FAT, so these rows would be wrong.
        if (reserved > 1) rows.push_back({1, R::Reserved, 0}), rows.push_back({reserved - 1, R::Reserved, 0});
        for (const Row& row : rows) {
            SCOPED_TRACE(row.sector);
            platform::RegionOfSector got = platform::RegionOf(g, row.sector);
            EXPECT_EQ(got.region, row.region);
            if (row.region == R::Fat) {
                EXPECT_EQ(got.fatCopy, row.copyOrCluster);
            }
            if (row.region == R::Data) {
                EXPECT_EQ(got.cluster, row.copyOrCluster);
            }
        }
        // Sectors left over after the last whole cluster belong to no cluster. When the clusters
        // fill the volume exactly there are none, and its last sector is still Data.
        if (data + perCluster * g.clusterCount < g.totalSectors) {
            EXPECT_EQ(platform::RegionOf(g, g.totalSectors - 1).region, R::PastClusters);
        }
    }
}

}  // namespace
}  // namespace ravelton::testing
