// ravelton --find on images mtools made: every line is the one mshowfat and minfo give for the
// hit (a fragmented file's second run, a deleted file, the root directory, both FATs), the
// exit codes are grep's, nothing is written, an unreadable sector is skipped and counted, and
// on a damaged volume every holder of a shared cluster is named.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include <sys/stat.h>

#include "platform/frontend/launcher/byte_scan.h"
#include "tests/fixtures/disk_images.h"
#include "tests/support/child_process.h"

namespace ravelton::testing {
namespace {

// Runs the program's --find on images and compares its output with lines built from other tools:
// mcopy places files, mshowfat names their clusters, and minfo supplies the Layout that turns a
// cluster into a disk offset. Lines splits the output, giving no entry for empty text or for the
// final newline, and Offset formats positions as the program prints them. The last two tests leave
// the program out and call ScanBytes with readers over a memory buffer, which lets them fail one
// sector or describe holes. Within one searched path, hits are expected in ascending order.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Gives at least eight upper-case hex digits and then the decimal value: 510 becomes '000001FE
// (510)'. The buffer exactly fits the largest value: 16 hex digits, 20 decimal digits, a space,
// two parentheses and the terminator make 40.
std::string Offset(std::uint64_t value) {
    char text[40];
    std::snprintf(text, sizeof text, "%08llX (%llu)", static_cast<unsigned long long>(value),
                  static_cast<unsigned long long>(value));
    return text;
}

// The layout minfo gives, in sectors.
struct Layout {
    // fats is a count and rootCluster a cluster number; the rest are sectors. rootSectors is 0 on
    // FAT32, where the root directory lies in the data area, and the first test branches on that.
    std::uint64_t reserved = 0, fats = 0, perFat = 0, rootSectors = 0, perCluster = 0, rootCluster = 0;
    std::uint64_t FatStart(int copy) const { return reserved + std::uint64_t(copy) * perFat; }
    std::uint64_t DataStart() const { return reserved + fats * perFat + rootSectors; }
    // Cluster numbering starts at 2, so smaller numbers must not be passed: the unsigned
    // subtraction would wrap. With 1 reserved sector, 2 FATs of 9 and 14 root sectors, data starts
    // at 1 + 18 + 14 = 33, and cluster 5 at one sector per cluster is sector 36.
    std::uint64_t ClusterSector(std::uint32_t cluster) const { return DataStart() + (cluster - 2) * perCluster; }
};

Layout Minfo(const std::string& image) {
    std::string info = ShellOutput("minfo -i " + Quoted(image)).value_or("");
    // Takes the first occurrence of name and steps over '=' or ': ' to the digits; stoull stops at
    // the first character after the number. A missing name gives 0, which suits rootCluster on
    // volumes that have none.
    auto field = [&](const std::string& name) -> std::uint64_t {  // "name: 4" or "name=4"
        std::size_t at = info.find(name);
        if (at == std::string::npos) return 0;
        at += name.size();
        return std::stoull(info.substr(info[at] == '=' ? at + 1 : at + 2));
    };
    Layout l;
    l.reserved = field("reserved (boot) sectors");
    l.fats = field("fats");
    l.perFat = field("sectors per fat");
    // FAT32 leaves the 16-bit sectors-per-FAT field 0 and keeps the real size in a 32-bit field,
    // which is read under another name.
    if (l.perFat == 0) l.perFat = field("Big fatlen");
    // A directory entry takes 32 bytes, so 224 slots fill 224 * 32 / 512 = 14 sectors; FAT32 has 0
    // slots here and so 0 sectors.
    l.rootSectors = field("max available root directory slots") * 32 / 512;
    l.perCluster = field("cluster size");
    l.rootCluster = field("rootCluster");
    return l;
}

struct Volume {
    const char* name;
    std::uint32_t kilobytes;
    const char* options;
    int entryBits;
};

void PrintTo(const Volume& volume, std::ostream* out) { *out << volume.name; }

// One sector per cluster keeps the last volume a true FAT32: 65536 KB are 131072 sectors, and two
// per cluster would leave fewer than the 65525 clusters that FAT32 needs.
const Volume kVolumes[] = {{"fat12", 1440, "-F 12", 12}, {"fat16", 16384, "-F 16", 16}, {"fat32", 65536, "-F 32 -s 1", 32}};

class FindOn : public ::testing::TestWithParam<Volume> {
protected:
    ImageDirectory dir;
};

TEST_P(FindOn, EachHitIsTheLineMshowfatAndMinfoGive) {
    const Volume& v = GetParam();
    std::string image = dir.MakeFat(std::string(v.name) + ".img", v.kilobytes, v.options);
    const std::uint32_t clusterBytes = FsckVerbose(image).clusterBytes;
    auto copy = [&](const std::string& name, Bytes bytes) {
        WriteFile(dir.Path("host"), bytes);
        return Shell("mcopy -i " + Quoted(image) + " " + Quoted(dir.Path("host")) + " ::" + name);
    };
    // The 'x' filler cannot form part of 'needle', so it adds no hits. text must fit in the bytes
    // from at onwards, since copy does not enlarge the buffer.
    auto with = [](std::size_t size, std::size_t at, const std::string& text) {
        Bytes bytes(size, 'x');
        std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return bytes;
    };
    // FRAG.BIN fills the hole HOLE.BIN left and goes on after KEEP.BIN; the needle lies in its
    // second run, across a sector boundary.
    ASSERT_TRUE(Shell("mmd -i " + Quoted(image) + " ::DOCS"));
    ASSERT_TRUE(copy("HOLE.BIN", Bytes(2 * clusterBytes, 'x')) && copy("KEEP.BIN", Bytes(100, 'x')));
    ASSERT_TRUE(Shell("mdel -i " + Quoted(image) + " ::HOLE.BIN"));
    // Must come between the deletion and the next copy: FRAG.BIN has to start in the gap, and an
    // allocator that went on from a remembered position would pass over it.
    ForgetNextFree(image);
    // Offset 510 puts two of the six letters in one sector and four in the next. Cluster index 3
    // lies in the second run, as the two-cluster gap took indexes 0 and 1.
    const std::size_t needleAt = 3 * clusterBytes + 510;
    ASSERT_TRUE(copy("DOCS/FRAG.BIN", with(5 * clusterBytes, needleAt, "NeEdLe")));
    ASSERT_TRUE(copy("GONE.BIN", with(300, 7, "needle")));
    // The chains are read before GONE.BIN is deleted, since deletion frees its clusters in the FAT
    // and the chain is lost.
    std::vector<std::uint32_t> frag = MshowfatClusters(image, "DOCS/FRAG.BIN"), gone = MshowfatClusters(image, "GONE.BIN");
    std::vector<std::uint32_t> docs = MshowfatClusters(image, "DOCS");
    ASSERT_EQ(frag.size(), 5u);
    ASSERT_NE(frag[2], frag[1] + 1) << "FRAG.BIN is in two runs";
    ASSERT_TRUE(Shell("mdel -i " + Quoted(image) + " ::GONE.BIN"));
    const Layout l = Minfo(image);

    std::string prefix = image + ": ";
    auto dataLine = [&](std::uint32_t cluster, std::uint64_t inCluster, const std::string& owner) {
        std::uint64_t at = l.ClusterSector(cluster) * 512 + inCluster;
        return prefix + Offset(at) + " sector " + std::to_string(at / 512) + ": data, cluster " + std::to_string(cluster) + ", " +
               owner;
    };
    // A deleted file's line carries no file offset, and its name starts with '?' because deletion
    // overwrites the first character in the directory entry. The mixed-case 'NeEdLe' has to be
    // found by 'needle'.
    std::vector<std::string> expected = {
        dataLine(frag[needleAt / clusterBytes], needleAt % clusterBytes, "file \\DOCS\\FRAG.BIN at " + Offset(needleAt)),
        dataLine(gone[0], 7, "deleted \\?ONE.BIN"),
    };
    Finished run = RunToEnd({RAVELTON_BINARY, "--find", "needle", image}, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Lines(run.output), expected);

    // The directory entry of DOCS, in the root directory: its region on FAT12/16, the root's
    // cluster on FAT32.
    const std::uint64_t rootStart =
        (l.rootSectors ? l.DataStart() - l.rootSectors : l.ClusterSector(static_cast<std::uint32_t>(l.rootCluster))) * 512;
    Bytes root = ReadAt(image, rootStart, 512 * 4);
    std::string raw(root.begin(), root.end());
    std::size_t slot = raw.find("DOCS       \x10");
    ASSERT_NE(slot, std::string::npos);
    std::uint64_t entryAt = rootStart + slot;
    std::string entryLine =
        prefix + Offset(entryAt) + " sector " + std::to_string(entryAt / 512) + ": " +
        (l.rootSectors ? "root directory" : "data, cluster " + std::to_string(l.rootCluster) + ", directory \\");
    // The entries of DOCS's ".." in its own cluster say the same name nowhere; "DOCS" is in the root only.
    run = RunToEnd({RAVELTON_BINARY, "--find", "$44 4F 43 53 20 20 20 20 20 20 20 10", image}, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Lines(run.output), std::vector<std::string>{entryLine});

    // FRAG.BIN's first entry in both FATs: its bytes, taken where mshowfat's cluster puts them.
    std::uint32_t first = frag[0] % 2 ? frag[0] + 1 : frag[0];  // FAT12: an entry starting on a byte
    // An odd frag[0] moves first on to the next cluster. The first run is consecutive, so that is
    // frag[1], still in this file.
    ASSERT_TRUE(first == frag[0] || first == frag[1]) << "still FRAG.BIN's";
    // For cluster 4 this gives 4 * 12 / 8 = 6 on FAT12, 8 on FAT16 and 16 on FAT32.
    std::uint64_t entryByte = std::uint64_t{first} * static_cast<std::uint64_t>(v.entryBits) / 8;
    Bytes entry = ReadAt(image, l.FatStart(0) * 512 + entryByte, 4);
    std::string hex = "$";
    for (std::uint8_t b : entry) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", b);
        hex += pair;
    }
    std::vector<std::string> fatLines;
    for (int copy = 0; copy < 2; ++copy) {
        std::uint64_t at = l.FatStart(copy) * 512 + entryByte;
        fatLines.push_back(prefix + Offset(at) + " sector " + std::to_string(at / 512) + ": FAT " + std::to_string(copy + 1) +
                           ", entry of cluster " + std::to_string(first));
    }
    run = RunToEnd({RAVELTON_BINARY, "--find", hex, image}, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Lines(run.output), fatLines) << hex;
}

INSTANTIATE_TEST_SUITE_P(Volumes, FindOn, ::testing::ValuesIn(kVolumes),
                         [](const ::testing::TestParamInfo<Volume>& info) { return std::string(info.param.name); });

TEST(Find, ExitCodesAsGrepsAndNothingWritten) {
    ImageDirectory dir;
    std::string image = dir.MakeFloppy("a.img");
    // A plain file: a hit across the first MiB's end, one in the last bytes.
    std::string plain = dir.Path("plain.bin");
    // 1000 bytes past the first MiB leave the file ending inside a sector. The first hit starts at
    // 1048574 in sector 2047, with two bytes on either side of the MiB boundary; the last starts
    // at 1049572, and 1049572 / 512 gives sector 2049.
    Bytes bytes((1 << 20) + 1000, 0);
    std::memcpy(bytes.data() + (1 << 20) - 2, "\x55\xAA\x4D\x5A", 4);
    std::memcpy(bytes.data() + bytes.size() - 4, "\x55\xBB\x4D\x5A", 4);
    WriteFile(plain, bytes);
    struct stat before {};
    ASSERT_EQ(::stat(image.c_str(), &before), 0);
    Bytes imageBytes = ReadFile(image);
    ::sleep(1);  // a write would show in the mtime's seconds

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // Exit code 2 wins over hits: the row with a missing path still prints the hit of the
        // other image. In the row with the long pattern, 66 hex digits are 33 bytes, one more than
        // the 32-byte pattern that the hole test below has accepted.
        int exitCode;
        std::vector<std::string> lines;
        const char* error;  // the one line on standard error, if any
    } cases[] = {
        {"hits in a plain file, across a chunk and at its end",
         {"$55 ?? 4D 5A", plain},
         0,
         {plain + ": " + Offset((1 << 20) - 2) + " sector 2047", plain + ": " + Offset(bytes.size() - 4) + " sector 2049"},
         nullptr},
        {"none", {"nowhere", image, plain}, 1, {}, nullptr},
        {"a bad pattern",
         {"$4D5", image},
         2,
         {},
         "ravelton: --find: '$4D5': after '$' hex byte pairs are expected, '?\?' for any byte"},
        {"a pattern too long", {"$" + std::string(66, '0'), image}, 2, {}, nullptr},
        {"a path that is not there, and one with a hit",
         {"$55AA", dir.Path("none.img"), image},
         2,
         {image + ": " + Offset(510) + " sector 0: boot sector"},
         nullptr},
        {"a directory", {"x", dir.Path("")}, 2, {}, nullptr},
        {"no path", {"x"}, 2, {}, "ravelton: --find: no PATH to search"},
        {"another option", {"x", image, "--read-only"}, 2, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{RAVELTON_BINARY, "--find"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess::Options options;
        options.stderrPath = dir.Path("err");
        Finished run = RunToEnd(argv, options);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(Lines(run.output), c.lines);
        std::vector<std::string> errors = Lines(ReadText(dir.Path("err")));
        EXPECT_EQ(errors.size(), c.exitCode == 2 ? 1u : 0u);
        if (c.error) {
            EXPECT_EQ(errors, std::vector<std::string>{c.error});
        }
    }
    struct stat after {};
    ASSERT_EQ(::stat(image.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(ReadFile(image), imageBytes);
}

// A damaged floppy: TEST2.TXT's chain runs into TEST1.TXT's cluster, and TWIN.TXT's entry is
// renamed TEST1.TXT. Each hit names every holder, and the second entry of a name as such.
TEST(Find, EveryHolderOfAClusterIsNamedAndATwinNameByItsEntry) {
    ImageDirectory dir;
    std::string image = dir.MakeFloppy("a.img");
    for (const auto& [name, size, at] :
         {std::tuple{"TEST1.TXT", 512, 5}, std::tuple{"TEST2.TXT", 1024, 600}, std::tuple{"TWIN.TXT", 100, 7}}) {
        Bytes bytes(static_cast<std::size_t>(size), 'x');
        std::memcpy(bytes.data() + at, "needle", 6);
        WriteFile(dir.Path("host"), bytes);
        ASSERT_TRUE(Shell("mcopy -i " + Quoted(image) + " " + Quoted(dir.Path("host")) + " ::" + name));
    }
    const std::vector<std::uint32_t> one = MshowfatClusters(image, "TEST1.TXT"), two = MshowfatClusters(image, "TEST2.TXT"),
                                     twin = MshowfatClusters(image, "TWIN.TXT");
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 2u);
    const Layout l = Minfo(image);
    // TEST2's first cluster links to TEST1's, in both FATs (FAT12: the entry's 12 bits).
    for (int copy = 0; copy < 2; ++copy) {
        // FAT12 packs two entries into three bytes, so the entry of cluster 3 starts in byte 3 * 3
        // / 2 = 4.
        std::uint64_t at = l.FatStart(copy) * 512 + two[0] * 3 / 2;
        Bytes pair = ReadAt(image, at, 2);
        std::uint32_t value = pair[0] | pair[1] << 8;
        // An odd cluster uses the upper 12 bits of the pair and an even one the lower 12; the
        // other four bits belong to the neighbouring entry and are kept.
        value = (two[0] & 1) ? (value & 0x000F) | (one[0] << 4) : (value & 0xF000) | one[0];
        WriteAt(image, at, Bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
    }
    Bytes root = ReadAt(image, (l.DataStart() - l.rootSectors) * 512, 512);
    std::string raw(root.begin(), root.end());
    std::size_t slot = raw.find("TWIN    TXT");
    ASSERT_NE(slot, std::string::npos);
    // Five bytes turn 'TWIN ' into 'TEST1': the fifth replaces a padding space, so the stored name
    // keeps its length of 11 characters.
    WriteAt(image, (l.DataStart() - l.rootSectors) * 512 + slot, Bytes{'T', 'E', 'S', 'T', '1'});

    auto line = [&](std::uint32_t cluster, std::uint64_t inCluster, const std::string& owners) {
        std::uint64_t at = l.ClusterSector(cluster) * 512 + inCluster;
        return image + ": " + Offset(at) + " sector " + std::to_string(at / 512) + ": data, cluster " + std::to_string(cluster) +
               ", " + owners;
    };
    Finished run = RunToEnd({RAVELTON_BINARY, "--find", "needle", image}, {});
    EXPECT_EQ(run.exitCode, 0);
    // TEST1.TXT's cluster is now the second one of TEST2.TXT's chain, so the same byte lies at 5
    // in the first file and at 512 + 5 = 517 in the other.
    EXPECT_EQ(Lines(run.output),
              (std::vector<std::string>{
                  line(one[0], 5, "file \\TEST1.TXT at " + Offset(5) + ", also file \\TEST2.TXT at " + Offset(512 + 5)),
                  line(two[1], 600 - 512, "in use, on no file's chain"),  // TEST2's own second cluster, cut off
                  line(twin[0], 7, "file \\TEST1.TXT (entry 2 of that name) at " + Offset(7)),
              }));
}

TEST(Find, APartitionByItsOwnOffsetsAndTheWholeDiskByTheDisks) {
    ImageDirectory dir;
    std::string disk = dir.MakePartitionedDisk("disk.img");
    const std::uint64_t start = ImageDirectory::kPart1Start * 512;
    WriteFile(dir.Path("host"), Bytes{'N', 'E', 'E', 'D', 'L', 'E'});
    ASSERT_TRUE(Shell("mcopy -i " + Quoted(AtOffset(disk, start)) + " " + Quoted(dir.Path("host")) + " ::N.TXT"));
    std::vector<std::uint32_t> clusters = MshowfatClusters(AtOffset(disk, start), "N.TXT");
    ASSERT_EQ(clusters.size(), 1u);
    const Layout l = Minfo(AtOffset(disk, start));
    const std::uint64_t sector = l.ClusterSector(clusters[0]);
    // Both expected lines end in this text: the sector stays relative to the partition even when
    // the whole disk is searched, and only the offset in front counts from the start of the disk.
    const std::string where =
        "sector " + std::to_string(sector) + ": data, cluster " + std::to_string(clusters[0]) + ", file \\N.TXT at " + Offset(0);
    Finished run = RunToEnd({RAVELTON_BINARY, "--find", "needle", disk + "@1", disk}, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(Lines(run.output),
              (std::vector<std::string>{disk + "@1: " + Offset(sector * 512) + " " + where,
                                        disk + ": " + Offset(start + sector * 512) + " partition 1 " + where}));
}

// A device whose sector 5 cannot be read: its hits, and those across its edges, are not found;
// the others are, and the sector is counted.
TEST(Find, AnUnreadableSectorIsSkippedAndCounted) {
    Bytes disk(3 << 20, 0);
    auto put = [&](std::uint64_t at) { std::memcpy(disk.data() + at, "HIT", 3); };
    std::vector<std::uint64_t> readable = {0, 5 * 512 - 10, 6 * 512 + 5, (1 << 20) - 1, (3 << 20) - 3};
    for (std::uint64_t at : readable) put(at);
    // These touch sector 5, bytes 2560 to 3071: the first starts in the byte before it, the second
    // lies inside, and the third starts in its last two bytes and ends in sector 6.
    for (std::uint64_t at : {5 * 512 - 1, 5 * 512 + 100, 6 * 512 - 2}) put(at);
    auto read = [&](std::uint64_t offset, std::span<std::uint8_t> into) -> std::int64_t {
        // A request that touches the bad sector fails as a whole, so the scanner has to go down to
        // smaller reads to save the neighbours; the hits at 2550 and 3077 and the count of 1 show
        // that it did.
        if (offset < 6 * 512 && offset + into.size() > 5 * 512) return -EIO;
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), disk.size() - offset));
        std::memcpy(into.data(), disk.data() + offset, n);
        return static_cast<std::int64_t>(n);
    };
    auto pattern = *FindPattern::Parse("hit");
    std::vector<std::uint64_t> hits;
    platform::ScanCounts counts =
        platform::ScanBytes(pattern, read, 0, disk.size(), [&](std::uint64_t at) { hits.push_back(at); });
    EXPECT_EQ(hits, readable);
    EXPECT_EQ(counts.hits, readable.size());
    EXPECT_EQ(counts.unreadableSectors, 1u);
}

// A sparse object whose holes are passed over: the hits across a hole's edges are found, and
// every pattern finds what a read of every byte finds (one that zeros alone match reads them).
TEST(Find, HolesPassedOverLeaveNoHitOut) {
    Bytes disk(3 << 20, 0);
    const std::pair<std::uint64_t, std::uint64_t> runs[] = {
        {4096, 8192}, {1 << 20, (1 << 20) + 4096}, {(3 << 20) - 4096, 3 << 20}};
    for (const auto& [first, end] : runs)
        for (std::uint64_t i = first; i < end; ++i) disk[i] = static_cast<std::uint8_t>('a' + i % 7);
    disk[8191] = 'X';     // "X" then the hole's zeros
    disk[1 << 20] = 'Y';  // the hole's zeros, then "Y"
    disk[(1 << 20) + 4095] = 'Z';
    auto read = [&](std::uint64_t offset, std::span<std::uint8_t> into) -> std::int64_t {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), disk.size() - offset));
        std::memcpy(into.data(), disk.data() + offset, n);
        return static_cast<std::int64_t>(n);
    };
    std::size_t asked = 0;
    // Gives the next data range at or after offset, cut to start no earlier than offset: 5000
    // gives 5000 to 8192, and 8192, in a hole, gives 1048576 to 1052672. Past the last run it
    // gives an empty range at the end of the disk.
    auto dataRun = [&](std::uint64_t offset) -> std::pair<std::uint64_t, std::uint64_t> {
        ++asked;
        for (const auto& [first, end] : runs)
            if (offset < end) return {std::max(offset, first), end};
        return {disk.size(), disk.size()};
    };
    // The 32-byte pattern has its 59 at 1 MiB, so it starts 31 bytes earlier: passing over a hole
    // must still keep that many zeros before the next run.
    struct Case {
        const char* pattern;
        std::vector<std::uint64_t> hits;
    } cases[] = {
        {"$58 00 00", {8191}},
        {"$00 00 00 ?? 59", {(1 << 20) - 4}},
        {"$5A 00", {(1 << 20) + 4095}},
        {"$00 ?? 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 59", {(1 << 20) - 31}},
        {"$00 00 00 00 00 00 00 00", {}},  // zeros alone: read through, too many hits to list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        auto pattern = *FindPattern::Parse(c.pattern);
        std::vector<std::uint64_t> skipping, reading;
        platform::ScanBytes(
            pattern, read, 0, disk.size(), [&](std::uint64_t at) { skipping.push_back(at); }, dataRun);
        platform::ScanBytes(pattern, read, 0, disk.size(), [&](std::uint64_t at) { reading.push_back(at); });
        EXPECT_EQ(skipping, reading);
        // An empty list means that the hits are not spelled out, not that there are none; the
        // comparison with the full read still holds.
        if (!c.hits.empty()) {
            EXPECT_EQ(skipping, c.hits);
        }
    }
    // Without this the two scans could agree simply because the hole callback was never used.
    EXPECT_GT(asked, 0u);
}

}  // namespace
}  // namespace ravelton::testing
