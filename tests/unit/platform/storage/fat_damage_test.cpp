// Damaged FATs and directories on FAT12, FAT16 and FAT32 image drives: each case ends in its
// DOS error, quickly, and nothing is written.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "platform/storage/boot_sector.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/dos_calls.h"

namespace ravelton::testing {
namespace {

// An image in memory, with the places the cases change.
struct Image {
    // The whole drive image. Damage is done here first and then saved, so the same bytes later
    // serve as the expected content of the file.
    Bytes bytes;
    // Parsed before any damage, so the offsets below stay right even after a case has spoilt the
    // boot sector.
    platform::FatGeometry g;

    std::uint64_t SectorOffset(std::uint64_t sector) const { return sector * g.bytesPerSector; }
    std::uint64_t ClusterOffset(std::uint32_t cluster) const { return SectorOffset(g.ClusterSector(cluster)); }
    // FAT32 keeps its root directory in an ordinary cluster chain, while FAT12 and FAT16 have a
    // fixed area for it before the clusters.
    std::uint64_t RootOffset() const {
        return g.type == platform::FatType::Fat32 ? ClusterOffset(g.rootCluster) : SectorOffset(g.rootDirectorySector);
    }
    // The byte offset of the entry named `raw` ("NAME    EXT") in the directory sector at `at`.
    std::uint64_t Entry(std::uint64_t at, const std::string& raw) const {
        // A directory entry takes 32 bytes and starts with its 11-byte padded name. One sector is
        // searched, so the entry must lie in the directory's first one.
        for (std::uint64_t slot = at; slot < at + g.bytesPerSector; slot += 32)
            if (std::equal(raw.begin(), raw.end(), bytes.begin() + static_cast<std::ptrdiff_t>(slot))) return slot;
        // The test is marked as failed, but an offset inside the image is still returned, so the
        // caller's next access stays within bounds.
        ADD_FAILURE() << raw << " not found";
        return at;
    }
    std::uint32_t Le(std::uint64_t at, int width) const {
        std::uint32_t value = 0;
        // Goes from the highest byte down, as the numbers are little-endian: bytes 34h 12h give
        // 12h first, then 1234h.
        for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::uint64_t>(i)];
        return value;
    }
    // An entry holds the low 16 bits of its first cluster at offset 26 and the high 16 bits at
    // offset 20.
    std::uint32_t ClusterOf(std::uint64_t entry) const { return Le(entry + 26, 2) | Le(entry + 20, 2) << 16; }
    void SetCluster(std::uint64_t entry, std::uint32_t cluster) {
        PutLe(bytes, entry + 26, cluster & 0xFFFF, 2);
        PutLe(bytes, entry + 20, cluster >> 16, 2);
    }
    // Changes an entry of the first FAT, the one that is read.
    void SetFat(std::uint32_t cluster, std::uint32_t value) {
        std::uint64_t fat = SectorOffset(g.FatSector(0));
        switch (g.type) {
            case platform::FatType::Fat12: {
                // FAT12 packs two entries into three bytes. Cluster 4 starts at byte 6 and has the
                // low 12 bits of the word there; cluster 5 starts at byte 7 and has the high 12
                // bits.
                std::uint64_t at = fat + cluster * 3 / 2;
                std::uint32_t pair = Le(at, 2);
                // The four bits that belong to the neighbouring entry are kept. Without that, one
                // damaged link would also change the next or the previous cluster's link.
                pair = (cluster & 1) ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | (value & 0x0FFF);
                PutLe(bytes, at, pair & 0xFFFF, 2);
                break;
            }
            case platform::FatType::Fat16: PutLe(bytes, fat + cluster * 2, value, 2); break;
            case platform::FatType::Fat32: PutLe(bytes, fat + cluster * 4, value, 4); break;
        }
    }
    // The type's bad-cluster and end marks, and a reserved value past every cluster.
    std::uint32_t Bad() const { return Marks()[0]; }
    std::uint32_t End() const { return Marks()[1]; }
    std::uint32_t Reserved() const { return Marks()[2]; }
    const std::uint32_t* Marks() const {
        // Rows are picked by the numeric value of FatType, so they must stand in the order of that
        // enum. The columns are bad, end and reserved, as the three functions above index them.
        static constexpr std::uint32_t kMarks[][3] = {
            {0xFF7, 0xFFF, 0xFF0}, {0xFFF7, 0xFFFF, 0xFFF0}, {0x0FFFFFF7, 0x0FFFFFFF, 0x0FFFFFF0}};
        return kMarks[static_cast<int>(g.type)];
    }
    // The clusters of SUB and of SUB\DEEP, and the first of BIG.BIN.
    std::uint64_t SubEntry() const { return Entry(RootOffset(), "SUB        "); }
    // Looked up in the bytes again at each call, so after SetCluster on SUB's entry this gives the
    // changed cluster.
    std::uint32_t Sub() const { return ClusterOf(SubEntry()); }
    std::uint64_t DeepEntry() const { return Entry(ClusterOffset(Sub()), "DEEP       "); }
    std::uint64_t BigEntry() const { return Entry(RootOffset(), "BIG     BIN"); }
    // The cases count on from this number: Big() + 2 is the third cluster, which holds only if the
    // file lies in consecutive clusters.
    std::uint32_t Big() const { return ClusterOf(BigEntry()); }
};

// The stream is a temporary, so it is flushed and closed when the statement ends, before a machine
// opens the image.
void Save(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Case {
    const char* what;
    // Set for cases that need a root cluster or the FAT32 flags in the boot sector, which the
    // other types do not have.
    bool fat32Only;
    std::function<void(Image&)> damage;
    std::uint16_t function;  // 3Dh opens and reads all, 4Eh finds
    const char* path;
    // The expected code in AX, or 0 where the call must succeed.
    std::uint16_t error;
};

constexpr std::uint16_t kGeneralFailure = 0x1F;

// The first two cases show that the undamaged image works, so an error in a later one comes from
// its damage. BIG.BIN's 6000 bytes need twelve clusters of 512: ending the chain at Big() + 2
// leaves 3 * 512 = 1536 bytes, and Big() + 10 is the eleventh cluster, whose link leads to the
// last.
const Case kCases[] = {
    {"no damage", false, [](Image&) {}, 0x3D, "BIG.BIN", 0},
    {"no damage, a find", false, [](Image&) {}, 0x4E, "SUB\\DEEP\\*.*", 0},
    {"a FAT loop", false, [](Image& i) { i.SetFat(i.Big() + 3, i.Big() + 1); }, 0x3D, "BIG.BIN", kGeneralFailure},
    {"a loop back to the first cluster", false, [](Image& i) { i.SetFat(i.Big() + 1, i.Big()); }, 0x3D, "BIG.BIN",
     kGeneralFailure},
    {"a link past the last cluster", false, [](Image& i) { i.SetFat(i.Big() + 2, i.Reserved()); }, 0x3D, "BIG.BIN",
     kGeneralFailure},
    {"a first cluster past the last", false, [](Image& i) { i.SetCluster(i.BigEntry(), i.Reserved()); }, 0x3D, "BIG.BIN",
     kGeneralFailure},
    {"a bad cluster in the chain", false, [](Image& i) { i.SetFat(i.Big() + 1, i.Bad()); }, 0x3D, "BIG.BIN", kGeneralFailure},
    {"a free cluster in the chain", false, [](Image& i) { i.SetFat(i.Big() + 1, 0); }, 0x3D, "BIG.BIN", kGeneralFailure},
    {"a chain shorter than the size", false, [](Image& i) { i.SetFat(i.Big() + 2, i.End()); }, 0x3D, "BIG.BIN", kGeneralFailure},
    {"a size of 4 GiB - 1", false, [](Image& i) { PutLe(i.bytes, i.BigEntry() + 28, 0xFFFFFFFF, 4); }, 0x3D, "BIG.BIN",
     kGeneralFailure},
    // Its last cluster is a directory's: the file would show (and a write would change) its entries.
    {"a chain that ends in the root's cluster", true, [](Image& i) { i.SetFat(i.Big() + 10, i.g.rootCluster); }, 0x3D, "BIG.BIN",
     kGeneralFailure},
    {"a chain that runs into a subdirectory", false, [](Image& i) { i.SetFat(i.Big() + 10, i.Sub()); }, 0x3D, "BIG.BIN",
     kGeneralFailure},
    {"a size with no cluster", false, [](Image& i) { i.SetCluster(i.BigEntry(), 0); }, 0x3D, "BIG.BIN", kGeneralFailure},
    {"a directory at cluster 0", false, [](Image& i) { i.SetCluster(i.SubEntry(), 0); }, 0x4E, "SUB\\*.*", kGeneralFailure},
    {"a directory at the root cluster", true, [](Image& i) { i.SetCluster(i.SubEntry(), i.g.rootCluster); }, 0x4E, "SUB\\*.*",
     kGeneralFailure},
    {"a directory that is its own parent", false, [](Image& i) { i.SetCluster(i.DeepEntry(), i.Sub()); }, 0x4E, "SUB\\DEEP\\*.*",
     kGeneralFailure},
    {"a file inside a directory that is its own parent", false, [](Image& i) { i.SetCluster(i.DeepEntry(), i.Sub()); }, 0x3D,
     "SUB\\DEEP\\INNER.TXT", kGeneralFailure},
    {"a directory chain that loops without an end slot", false,
     [](Image& i) {
         std::uint64_t at = i.ClusterOffset(i.Sub());
         // A first byte of 0 ends a directory and E5h marks a deleted entry. With the zeros
         // replaced, a search finds no end in this sector and has to follow the FAT link, which
         // the next step points back at the same cluster.
         for (std::uint64_t slot = at; slot < at + i.g.bytesPerSector; slot += 32)
             if (i.bytes[slot] == 0) i.bytes[slot] = 0xE5;
         i.SetFat(i.Sub(), i.Sub());
     },
     0x4E, "SUB\\*.*", kGeneralFailure},
    // Mirroring off and the second copy active: the first one is not read at all.
    {"the first FAT cleared while the second is active", true,
     [](Image& i) {
         // In the flags at offset 40, bit 7 turns mirroring off and the low four bits number the
         // active copy: 80h + 1 selects the second.
         PutLe(i.bytes, 40, 0x0081, 2);
         // Each link in the first copy now reads as 0, a free cluster, so the file can be reached
         // only through the second copy.
         std::fill_n(i.bytes.begin() + static_cast<std::ptrdiff_t>(i.SectorOffset(i.g.FatSector(0))),
                     i.g.sectorsPerFat * i.g.bytesPerSector, std::uint8_t{0});
     },
     0x3D, "SUB\\DEEP\\INNER.TXT", 0},
    {"a boot sector that is not FAT's", false, [](Image& i) { PutLe(i.bytes, 11, 0, 2); }, 0x4E, "*.*", 0x15},
};

struct Volume {
    const char* name;
    std::uint32_t kilobytes;
    const char* options;  // clusters of one sector, so that BIG.BIN spans twelve
};

// The FAT32 volume is near the smallest one (65525 clusters): every case writes it whole.
const Volume kVolumes[] = {{"fat12", 1440, "-F 12"}, {"fat16", 16384, "-F 16 -s 1"}, {"fat32", 33792, "-F 32 -s 1"}};

// GoogleTest finds this by argument lookup and shows the volume's name in its messages instead of
// raw bytes.
void PrintTo(const Volume& volume, std::ostream* out) { *out << volume.name; }

// The base images are made once and shared by the tests, which must therefore change copies under
// other names.
class FatDamage : public ::testing::TestWithParam<Volume> {
protected:
    static void SetUpTestSuite() {
        dir_ = new ImageDirectory;
        Bytes big(6000);
        for (std::size_t k = 0; k < big.size(); ++k) big[k] = static_cast<std::uint8_t>(k * 7);
        std::ofstream(dir_->Path("big"), std::ios::binary).write(reinterpret_cast<const char*>(big.data()), 6000);
        std::ofstream(dir_->Path("inner")) << "inner";
        for (const Volume& v : kVolumes) {
            std::string image = dir_->MakeFat(v.name, v.kilobytes, v.options);
            std::string i = "-i " + Quoted(image) + " ";
            // BIG.BIN goes first onto the empty volume, which puts it in consecutive clusters. The
            // cases that add to Big() depend on this order.
            EXPECT_TRUE(Shell("mcopy " + i + Quoted(dir_->Path("big")) + " ::BIG.BIN && mmd " + i + "::SUB && mmd " + i +
                              "::SUB/DEEP && mcopy " + i + Quoted(dir_->Path("inner")) + " ::SUB/DEEP/INNER.TXT"));
        }
    }
    static void TearDownTestSuite() { delete dir_; }
    // Owned by the suite: made in SetUpTestSuite and deleted, once the last test has run, in
    // TearDownTestSuite.
    static ImageDirectory* dir_;
};

ImageDirectory* FatDamage::dir_ = nullptr;

TEST_P(FatDamage, EachCaseEndsInItsDosErrorQuicklyAndWritesNothing) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Read afresh for each case, so that damage does not add up from one case to the next.
        Image image{ReadFile(dir_->Path(GetParam().name)), {}};
        // Must come before the damage: one case sets the bytes per sector to 0, and the offsets
        // are worked out from the geometry.
        image.g = platform::ParseBootSector(image.bytes, image.bytes.size()).value();
        if (c.fat32Only && image.g.type != platform::FatType::Fat32) continue;
        c.damage(image);
        std::string path = dir_->Path("damaged");
        Save(path, image.bytes);
        platform::MachineConfig config = BareConfig();
        config.Drive('D') = ImageDrive(path);
        TestMachine machine(config);
        DosCalls dos(*machine);
        // Started after the machine is built, so its start-up does not count towards the limit.
        auto started = std::chrono::steady_clock::now();
        std::string name = std::string("D:\\") + c.path;
        std::uint16_t error = 0;
        if (c.function == 0x3D) {
            auto read = dos.ReadAll(name);
            if (auto* code = std::get_if<std::uint16_t>(&read)) error = *code;
        } else {
            // The attribute mask 16h is hidden, system and directory (2 + 4 + 10h), so such
            // entries are found as well as plain files.
            Registers r = dos.Call(0x4E00, name, 0x16);
            // AX is an error code only when carry is set.
            if (r.carry()) error = r.ax;
        }
        EXPECT_EQ(error, c.error);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        // Compares the whole file, so a changed date in an entry would show just as a changed
        // cluster would.
        EXPECT_EQ(ReadFile(path), image.bytes);
    }
}

// The chain was whole at the open and is broken before a read, as the sector editor may do.
TEST_P(FatDamage, AChainBrokenUnderAnOpenHandleGivesAnError) {
    std::string path = dir_->Path(std::string("changed-") + GetParam().name);
    Image image{ReadFile(dir_->Path(GetParam().name)), {}};
    image.g = platform::ParseBootSector(image.bytes, image.bytes.size()).value();
    Save(path, image.bytes);
    platform::MachineConfig config = BareConfig();
    config.Drive('D') = ImageDrive(path);
    TestMachine machine(config);
    DosCalls dos(*machine);
    Registers opened = dos.Call(0x3D02, "D:\\BIG.BIN");
    ASSERT_FALSE(opened.carry());
    image.SetFat(image.Big() + 4, image.Reserved());  // the fifth cluster links out of the volume
    // Writes the range from the first FAT up to the second straight into the host file, while the
    // machine has the image and the handle open.
    WriteAt(path, image.SectorOffset(image.g.FatSector(0)),
            Bytes(image.bytes.begin() + static_cast<std::ptrdiff_t>(image.SectorOffset(image.g.FatSector(0))),
                  image.bytes.begin() + static_cast<std::ptrdiff_t>(image.SectorOffset(image.g.FatSector(1)))));
    // All 6000 bytes are asked for, but only five clusters, 2560 bytes, can be reached before the
    // broken link.
    Registers read = dos.Call(0x3F00, "", 6000, opened.ax, DosCalls::kBuffer);
    EXPECT_TRUE(read.carry());
    EXPECT_EQ(read.ax, kGeneralFailure);
    // The four bytes at 5990 end at 5994, inside the length, so the refusal comes from the chain:
    // they lie in the twelfth cluster, beyond the break.
    dos.Seek(opened.ax, 5990);
    Registers write = dos.Write(opened.ax, Bytes(4, 0xEE));
    EXPECT_EQ(write.ax, kGeneralFailure);
    EXPECT_EQ(ReadFile(path), image.bytes);  // nothing written
    // The first 100 bytes lie in the first cluster, so no broken link has to be followed, and the
    // handle must still work after two errors.
    dos.Seek(opened.ax, 0);
    read = dos.Call(0x3F00, "", 100, opened.ax, DosCalls::kBuffer);  // the clusters before the break still read
    EXPECT_EQ(read.ax, 100);
}

INSTANTIATE_TEST_SUITE_P(Volumes, FatDamage, ::testing::ValuesIn(kVolumes),
                         [](const ::testing::TestParamInfo<Volume>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelton::testing
