// DOS file services on FAT12/16/32 images made by mkfs.fat and mcopy from a host directory:
// the same listing and bytes as that directory, in-place writes checked with mtools and
// fsck.fat, and damaged images that must end in DOS errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <tuple>

#include "platform/storage/boot_sector.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/dos_calls.h"

namespace ravelton::testing {
namespace {

// A generator with a fixed start, so each run gives the same bytes, and a shorter pattern is the
// beginning of a longer one. The byte comes from bits 16 to 23, because the lowest bits of such a
// generator repeat after a few steps; clusters read in the wrong order therefore show up.
Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    std::uint32_t x = 1995;
    for (auto& b : bytes) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
    return bytes;
}

void WriteHost(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The files every image and the host directory hold. BIG.BIN spans many clusters on each.
const std::vector<std::pair<std::string, Bytes>>& Files() {
    // The order matters: the tests take BIG.BIN as entry 1 and SUB/INNER.TXT as entry 5, and
    // kDosNames must name the same files in the same places.
    static const std::vector<std::pair<std::string, Bytes>> files = {
        {"README.TXT", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}},
        {"BIG.BIN", Pattern(70000)},
        {"EMPTY.DAT", Bytes{}},
        {"LOCKED.TXT", Bytes{'l', 'o', 'c', 'k'}},
        {"long name.txt", Bytes{'l', 'o', 'n', 'g'}},  // a long-name entry before its alias
        {"SUB/INNER.TXT", Pattern(1500)},
        {"SUB/DEEP/LEAF.TXT", Bytes{'l', 'e', 'a', 'f'}},
    };
    return files;
}

// The DOS names of Files() (the long one by the alias both sides give it).
const std::vector<std::string> kDosNames = {"README.TXT",   "BIG.BIN",        "EMPTY.DAT",          "LOCKED.TXT",
                                            "LONGNA~1.TXT", "SUB\\INNER.TXT", "SUB\\DEEP\\LEAF.TXT"};

struct Volume {
    const char* name;
    std::uint32_t kilobytes;
    const char* options;
};

// Lets GoogleTest print a volume by its name in failure messages.
void PrintTo(const Volume& volume, std::ostream* out) { *out << volume.name; }

// FAT32 needs at least 65525 clusters. With one sector in each, 65536 KiB gives 131072 sectors,
// which leaves more than enough after the FATs.
const Volume kVolumes[] = {
    {"fat12", 1440, "-F 12"},
    {"fat16", 16384, "-F 16"},
    {"fat32", 65536, "-F 32 -s 1"},
};

// A host directory as drive C: and the same files on an image as drive D:.
class FatFiles : public ::testing::TestWithParam<Volume> {
protected:
    // Runs before each test, so each one gets its own host directory and image and may change them
    // freely.
    void SetUp() override {
        host_ = dir_.Path("host");
        std::filesystem::create_directories(host_ + "/SUB/DEEP");
        for (const auto& [name, bytes] : Files()) WriteHost(host_ + "/" + name, bytes);
        // FAT stores seconds in steps of two, so an even number survives the copy unchanged. Only
        // files are dated here, not directories.
        ASSERT_TRUE(Shell("find " + Quoted(host_) + " -type f -exec touch -d '1994-03-02 08:04:06' {} +"));
        // Taking away the owner's write permission makes the file read-only on the host side;
        // mattrib +r below does the same on the image, so that the two listings can match.
        std::filesystem::permissions(host_ + "/LOCKED.TXT", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        image_ = dir_.MakeFat(GetParam().name, GetParam().kilobytes, std::string(GetParam().options) + " -n RAVELTON");
        std::string i = "-i " + Quoted(image_) + " ";
        // A deleted entry first, so that listings must pass over it (deleted after the copy,
        // which would reuse its slot).
        WriteHost(dir_.Path("gone"), Bytes{'x'});
        ASSERT_TRUE(Shell("mcopy " + i + Quoted(dir_.Path("gone")) + " ::GONE.TMP"));
        // With -s the subdirectories are copied too, and -m keeps the files' times; without it the
        // listings would differ in their dates.
        ASSERT_TRUE(Shell("cd " + Quoted(host_) + " && mcopy -s -m " + i + "* :: && mattrib " + i + "+r ::LOCKED.TXT"));
        ASSERT_TRUE(Shell("mdel " + i + "::GONE.TMP"));
        // The machine starts last, when mtools has finished with the image.
        Restart();
    }
    void Restart(bool readOnly = false) {
        // DosCalls was built on the machine, so it goes first. Both are gone before the new
        // machine opens the same image.
        dos_.reset();
        machine_.reset();
        platform::MachineConfig config = BareConfig();
        config.Drive('C') = {platform::DriveConfig::Kind::HostDirectory, host_, false};
        config.Drive('D') = ImageDrive(image_, 0, readOnly);
        machine_ = std::make_unique<TestMachine>(config);
        dos_ = std::make_unique<DosCalls>(**machine_);
    }
    // Parsed from the image file at each call, with the file's size as the size of the drive.
    platform::FatGeometry Geometry() {
        auto parsed = platform::ParseBootSector(ReadAt(image_, 0, 512), ReadFile(image_).size());
        EXPECT_TRUE(parsed.has_value());
        return parsed.value();
    }
    // Reads a file with mtools, independently of the emulated DOS. It looks at the image file on
    // the host, so a write is seen here only once it has reached that file, even while the DOS
    // handle is still open.
    Bytes Mtype(const std::string& dosName) {
        std::string name = dosName;
        // DOS paths use backslashes, mtools paths use slashes.
        std::replace(name.begin(), name.end(), '\\', '/');
        std::string out = dir_.Path("mtype.out");
        EXPECT_TRUE(Shell("mtype -i " + Quoted(image_) + " " + Quoted("::" + name) + " > " + Quoted(out)));
        return ReadFile(out);
    }
    // The FAT copies differ nowhere.
    void ExpectFatCopiesEqual() {
        // Compares copies 0 and 1 over their whole length, sectorsPerFat sectors each.
        platform::FatGeometry g = Geometry();
        std::size_t bytes = static_cast<std::size_t>(g.sectorsPerFat * g.bytesPerSector);
        EXPECT_EQ(ReadAt(image_, g.FatSector(0) * g.bytesPerSector, bytes),
                  ReadAt(image_, g.FatSector(1) * g.bytesPerSector, bytes));
    }

    // Declared first, so destroyed last: the machine lets go of the image before its directory
    // goes away.
    ImageDirectory dir_;
    std::string host_, image_;
    std::unique_ptr<TestMachine> machine_;
    std::unique_ptr<DosCalls> dos_;
};

TEST_P(FatFiles, FindGivesTheHostDirectorysListing) {
    // The host and the image may give their entries in different orders, so both lists are sorted
    // by name before they are compared.
    auto sorted = [](std::vector<Listed> list) {
        for (Listed& l : list)
            if (l.attributes & 0x10) l.date = l.time = 0;  // directories are dated when mcopy made them
        std::sort(list.begin(), list.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
        return list;
    };
    for (const char* directory : {"", "SUB\\", "SUB\\DEEP\\"}) {
        SCOPED_TRACE(directory);
        // Mask 16h adds hidden, system and directory entries to the plain files, so the
        // subdirectories are compared too.
        std::vector<Listed> onImage = dos_->Find(std::string("D:\\") + directory + "*.*", 0x16);
        EXPECT_EQ(sorted(onImage), sorted(dos_->Find(std::string("C:\\") + directory + "*.*", 0x16)));
        // Two empty lists would also be equal, so the comparison alone proves nothing.
        EXPECT_FALSE(onImage.empty());
    }
    // Files only, case-insensitive patterns and names, dates and attributes as stored.
    std::vector<Listed> locked = dos_->Find("d:\\sub\\..\\locked.*", 0);
    ASSERT_EQ(locked.size(), 1u);
    // Read-only (1) and archive (20h).
    EXPECT_EQ(locked[0].attributes, 0x21);
    // The year counts from 1980, so 1994 is 14, followed by month 3 and day 2: 1C62h.
    EXPECT_EQ(locked[0].date, (14 << 9) | (3 << 5) | 2);
    // Seconds are stored halved, so 08:04:06 ends in 3: 4083h.
    EXPECT_EQ(locked[0].time, (8 << 11) | (4 << 5) | 3);
    // The five files in the root. With mask 0 the directory SUB and the label are left out, and
    // the deleted GONE.TMP must not appear, while the read-only file still counts.
    EXPECT_EQ(dos_->Find("D:\\*.*", 0).size(), 5u);
    // The label answers a label search, and only in the root.
    std::vector<Listed> label = dos_->Find("D:\\*.*", 0x08);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].name, "RAVELTON");
    EXPECT_EQ(label[0].attributes, 0x08);
    EXPECT_TRUE(dos_->Find("D:\\SUB\\*.*", 0x08).empty());
    // A pattern that matches nothing in an existing directory gives 12h, no more files; a missing
    // directory, or a file used as one, gives 3, path not found.
    EXPECT_EQ(dos_->Call(0x4E00, "D:\\*.XYZ", 0).ax, 0x12);
    EXPECT_EQ(dos_->Call(0x4E00, "D:\\NODIR\\*.*", 0).ax, 3);
    EXPECT_EQ(dos_->Call(0x4E00, "D:\\README.TXT\\*.*", 0).ax, 3);
}

TEST_P(FatFiles, EveryFileReadsAsMtypeAndTheHostGiveIt) {
    for (std::size_t i = 0; i < kDosNames.size(); ++i) {
        SCOPED_TRACE(kDosNames[i]);
        auto read = dos_->ReadAll("D:\\" + kDosNames[i]);
        // The message is built only on failure, when the variant holds the error code; the same
        // std::get would throw after a successful read.
        EXPECT_TRUE(std::holds_alternative<Bytes>(read)) << std::get<std::uint16_t>(read);
        // Goes on with the next file, so that one failure does not hide the others.
        if (!std::holds_alternative<Bytes>(read)) continue;
        // Checked twice: against mtools reading the same image, and against the bytes the image
        // was made from.
        EXPECT_EQ(std::get<Bytes>(read), Mtype(kDosNames[i]));
        EXPECT_EQ(std::get<Bytes>(read), Files()[i].second);
    }
    // Attributes, the current directory and opening directories, as on the host.
    EXPECT_EQ(dos_->Call(0x4300, "D:\\LOCKED.TXT").cx, 0x21);
    EXPECT_EQ(dos_->Call(0x4300, "D:\\SUB").cx, 0x10);
    // Sets the current directory of D:, which the next two reads need, as their paths have no
    // backslash after the colon.
    EXPECT_FALSE(dos_->Call(0x3B00, "D:\\sub\\deep").carry());
    EXPECT_EQ(std::get<Bytes>(dos_->ReadAll("D:leaf.txt")), Mtype("SUB\\DEEP\\LEAF.TXT"));
    EXPECT_EQ(std::get<Bytes>(dos_->ReadAll("D:..\\INNER.TXT")), Mtype("SUB\\INNER.TXT"));
    // Codes from here on: 3 is path not found, 2 file not found and 5 access denied. A file cannot
    // become the current directory, and a directory cannot be opened as a file.
    EXPECT_EQ(dos_->Call(0x3B00, "D:\\BIG.BIN").ax, 3);
    EXPECT_EQ(dos_->Call(0x3D00, "D:\\SUB").ax, 5);
    EXPECT_EQ(dos_->Call(0x3D00, "D:\\NONE.TXT").ax, 2);
    EXPECT_EQ(dos_->Call(0x3D01, "D:\\LOCKED.TXT").ax, 5);
    EXPECT_EQ(dos_->Call(0x3C00, "D:\\NEW.TXT", 0).ax, 5);  // no allocation on images
    EXPECT_EQ(dos_->Call(0x4100, "D:\\README.TXT").ax, 5);
}

TEST_P(FatFiles, WritesAndAttributesChangeTheEntryInPlace) {
    const std::uint32_t clusterBytes = Geometry().sectorsPerCluster * Geometry().bytesPerSector;
    // With clusters of 512 bytes this is 1531: the first five bytes of the patch end the third
    // cluster and the other seven begin the fourth.
    const std::uint32_t at = clusterBytes * 3 - 5;  // across a cluster boundary
    const Bytes patch = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(Shell("mattrib -i " + Quoted(image_) + " -a ::BIG.BIN"));  // the write sets it again
    Registers opened = dos_->Call(0x3D02, "D:\\BIG.BIN");
    ASSERT_FALSE(opened.carry());
    ASSERT_FALSE(dos_->Seek(opened.ax, at).carry());
    Registers written = dos_->Write(opened.ax, patch);
    ASSERT_FALSE(written.carry()) << written.ax;
    EXPECT_EQ(written.ax, patch.size());
    // The close has to come before the checks of the entry below, since it is what stamps the
    // date.
    ASSERT_FALSE(dos_->Call(0x3E00, "", 0, opened.ax).carry());

    Bytes expected = Files()[1].second;
    std::copy(patch.begin(), patch.end(), expected.begin() + at);
    EXPECT_EQ(Mtype("BIG.BIN"), expected);
    EXPECT_TRUE(FsckClean(image_));
    ExpectFatCopiesEqual();
    // The close stamped the entry with the machine's clock (1995-07-08 10:20:30 as it started).
    std::vector<Listed> big = dos_->Find("D:\\BIG.BIN", 0);
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0].size, 70000u);
    EXPECT_EQ(big[0].date, (15 << 9) | (7 << 5) | 8);
    // The shift drops the seconds, because the machine's clock has moved on since the start; hour
    // and minute are compared.
    EXPECT_EQ(big[0].time >> 5, (10 << 6) | 20);
    // The archive bit is back after mattrib cleared it, and no other bit has appeared.
    EXPECT_EQ(big[0].attributes, 0x20);

    // A date the program sets is kept through the close.
    opened = dos_->Call(0x3D02, "D:\\README.TXT");
    // The write comes before the date is set, so the close has a reason to stamp the entry and
    // must still leave the program's date alone.
    dos_->Write(opened.ax, {'H'});
    // CX is the time and DX the date: 1234h is 02:17:40 and 2345h is 1997-10-05, both valid and
    // unlike the machine's clock.
    dos_->Call(0x5701, "", 0x1234, opened.ax, 0x2345);
    dos_->Call(0x3E00, "", 0, opened.ax);
    std::vector<Listed> readme = dos_->Find("D:\\README.TXT", 0);
    EXPECT_EQ(std::tie(readme[0].date, readme[0].time), std::make_tuple(std::uint16_t{0x2345}, std::uint16_t{0x1234}));
    EXPECT_EQ(Mtype("README.TXT"), (Bytes{'H', 'e', 'l', 'l', 'o', '\n'}));

    // Attributes change in the entry; the directory and label bits cannot be set.
    EXPECT_FALSE(dos_->Call(0x4301, "D:\\README.TXT", 0x03).carry());
    EXPECT_EQ(dos_->Call(0x4300, "D:\\README.TXT").cx, 0x03);
    EXPECT_EQ(dos_->Call(0x3D02, "D:\\README.TXT").ax, 5);
    EXPECT_EQ(dos_->Call(0x4301, "D:\\README.TXT", 0x10).ax, 5);
    EXPECT_EQ(dos_->Call(0x4301, "D:\\NONE.TXT", 0x20).ax, 2);
    EXPECT_TRUE(FsckClean(image_));
}

TEST_P(FatFiles, AWriteMayEndAtTheLastByteAndOneThatWouldChangeTheLengthChangesNothing) {
    Registers opened = dos_->Call(0x3D02, "D:\\SUB\\INNER.TXT");
    ASSERT_FALSE(opened.carry());
    Bytes expected = Files()[5].second;  // 1500 bytes
    struct Case {
        const char* what;
        std::uint32_t at;
        std::size_t count;
        bool taken;
    };
    // In DOS a write past the end makes a file longer, and a write of no bytes cuts or extends it
    // to the current position. Images allocate nothing, so a write is taken only if the length
    // stays 1500: 1495 + 5 fits, 1496 + 5 = 1501 is refused as a whole. The far case adds up to
    // 80000000h, beyond a signed 32-bit number.
    const Case cases[] = {
        {"ending at the last byte", 1500 - 5, 5, true},
        {"ending one byte past the end", 1500 - 4, 5, false},
        {"past the end", 1500 - 2, 5, false},
        {"at the end", 1500, 1, false},
        {"far past the end", 0x7FFFFFF0, 16, false},
        {"a cut (no bytes before the end)", 100, 0, false},
        {"no bytes at the end: nothing to change", 1500, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, since the accepted writes change the image.
        const Bytes before = ReadFile(image_);
        const Bytes bytes(c.count, static_cast<std::uint8_t>(0xE0 + c.count));
        dos_->Seek(opened.ax, c.at);
        Registers r = dos_->Write(opened.ax, bytes);
        if (c.taken) {
            EXPECT_FALSE(r.carry());
            EXPECT_EQ(r.ax, c.count);
            // The accepted writes add up in the expected bytes. The empty one at 1500 copies
            // nothing to the end of the vector, which is allowed.
            std::copy(bytes.begin(), bytes.end(), expected.begin() + c.at);
            EXPECT_EQ(Mtype("SUB\\INNER.TXT"), expected);
        } else {
            EXPECT_TRUE(r.carry());
            EXPECT_EQ(r.ax, 5);
            // The whole image must be as before, so a refused write may not store the part that
            // would have fitted.
            EXPECT_EQ(ReadFile(image_), before);
        }
    }
    EXPECT_FALSE(dos_->Call(0x3E00, "", 0, opened.ax).carry());
    EXPECT_TRUE(FsckClean(image_));
    // Taken after the close, which may still have changed the entry's date.
    const Bytes before = ReadFile(image_);
    Registers readOnly = dos_->Call(0x3D00, "D:\\README.TXT");
    // The file itself can be written; it is the handle's read-only mode that refuses here.
    EXPECT_EQ(dos_->Write(readOnly.ax, {'x'}).ax, 5);
    dos_->Call(0x3E00, "", 0, readOnly.ax);
    EXPECT_EQ(ReadFile(image_), before);

    // A new machine is needed, as read-only is set in the drive's configuration.
    Restart(true);  // a read-only image: the open for writing is refused as write-protected
    opened = dos_->Call(0x3D02, "D:\\README.TXT");
    EXPECT_TRUE(opened.carry());
    EXPECT_EQ(opened.ax, 0x13);
    EXPECT_EQ(ReadFile(image_), before);
}

TEST_P(FatFiles, TheSectorEditorAndTheFileEditorSeeTheSameBytes) {
    platform::FatGeometry g = Geometry();
    // INT 25h counts in sectors, and the buffer and the slot loop below take 512 bytes as one.
    ASSERT_EQ(g.bytesPerSector, 512u) << "the sectors are compared 512 bytes at a time";
    // The first sector of INNER.TXT, found through the sectors alone: SUB's entry in the root,
    // then INNER.TXT's entry in SUB's first sector.
    auto entryCluster = [&](std::uint32_t sector, const std::string& raw) -> std::uint32_t {
        EXPECT_FALSE(dos_->Sector(0x25, 'D', sector).carry());
        Bytes s = dos_->Buffer(512);
        for (std::size_t at = 0; at < 512; at += 32)
            if (std::equal(raw.begin(), raw.end(), s.begin() + static_cast<std::ptrdiff_t>(at)))
                return s[at + 26] | s[at + 27] << 8 | (s[at + 20] | s[at + 21] << 8) << 16;
        ADD_FAILURE() << raw << " not in sector " << sector;
        // The first valid cluster number, so the sector worked out from it after a failure still
        // lies in the data area.
        return 2;
    };
    std::uint32_t root =
        static_cast<std::uint32_t>(g.type == platform::FatType::Fat32 ? g.ClusterSector(g.rootCluster) : g.rootDirectorySector);
    std::uint32_t sub = entryCluster(root, "SUB        ");
    auto inner = static_cast<std::uint32_t>(
        g.ClusterSector(entryCluster(static_cast<std::uint32_t>(g.ClusterSector(sub)), "INNER   TXT")));

    Registers opened = dos_->Call(0x3D02, "D:\\SUB\\INNER.TXT");
    dos_->Seek(opened.ax, 100);
    const Bytes file = {'F', 'I', 'L', 'E'};
    dos_->Write(opened.ax, file);
    // Read while the handle is open, so the bytes written through it must be visible without a
    // close.
    ASSERT_FALSE(dos_->Sector(0x25, 'D', inner).carry());
    Bytes sector = dos_->Buffer(512);
    Bytes expected = Files()[5].second;
    std::copy(file.begin(), file.end(), expected.begin() + 100);
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), expected.begin()));

    // And back: a sector written by INT 26h is what the open handle reads next.
    sector[200] = 'S';
    // INT 26h takes the sector from the same buffer that INT 25h filled, so the changed copy must
    // be put back there first.
    dos_->SetBuffer(sector);
    ASSERT_FALSE(dos_->Sector(0x26, 'D', inner).carry());
    // The write left the position at 104, so it is moved to the changed byte.
    dos_->Seek(opened.ax, 200);
    Registers r = dos_->Call(0x3F00, "", 1, opened.ax, DosCalls::kBuffer);
    EXPECT_EQ(r.ax, 1);
    // The handle has to read the sector again here; data kept from before INT 26h would give the
    // old byte.
    EXPECT_EQ(dos_->Buffer(1)[0], 'S');
    dos_->Call(0x3E00, "", 0, opened.ax);
    EXPECT_TRUE(FsckClean(image_));
}

// The label's find answer carries the date and time of its directory entry.
TEST(FatLabel, FindGivesTheDateAndTimeOfTheLabelsEntry) {
    // A plain test without the fixture, so it goes through the volumes itself, with a new
    // directory and image for each.
    for (const Volume& volume : kVolumes) {
        ImageDirectory dir;
        std::string image = dir.MakeFat(volume.name, volume.kilobytes, volume.options);
        EXPECT_TRUE(Label(image, "MYVOLUME12")) << volume.name;
        platform::MachineConfig config = BareConfig();
        config.Drive('D') = ImageDrive(image);
        TestMachine machine(config);
        DosCalls dos(*machine);
        // A label is stored as eleven characters without a dot, but a find answers in the 8.3
        // form: the first eight, a dot, then the rest.
        EXPECT_EQ(dos.Find("D:\\*.*", 0x08), (std::vector<Listed>{{"MYVOLUME.12", 0x08, 0, kLabelDate, kLabelTime}}))
            << volume.name;
    }
}

// How many clusters each run of consecutive clusters of a file holds, as mshowfat lists them.
std::vector<std::uint32_t> Pieces(const std::string& image, const std::string& name) {
    // If the command fails the text is empty and no piece is found, which the caller's check of
    // the count then reports.
    std::string shown = ShellOutput("mshowfat -i " + Quoted(image) + " ::" + name).value_or("");
    std::vector<std::uint32_t> pieces;
    // A run is shown as <first-last> or, for a single cluster, as <first>: <12-15> counts as 4 and
    // <20> as 1.
    static const std::regex kRun("<([0-9]+)(-([0-9]+))?>");
    for (auto m = std::sregex_iterator(shown.begin(), shown.end(), kRun); m != std::sregex_iterator(); ++m) {
        std::uint32_t first = static_cast<std::uint32_t>(std::stoul((*m)[1]));
        std::uint32_t last = (*m)[3].matched ? static_cast<std::uint32_t>(std::stoul((*m)[3])) : first;
        pieces.push_back(last - first + 1);
    }
    return pieces;
}

TEST_P(FatFiles, FragmentedFilesReadAndWriteExactlyTheirBytes) {
    // Files with holes between them, which the next file mcopy writes fills before it goes on
    // past the last one: FRAG.BIN lies in pieces, and ends inside a cluster.
    const std::uint32_t c = FsckVerbose(image_).clusterBytes;
    const std::string i = "-i " + Quoted(image_) + " ";
    // Pattern gives the same start for every size, so the seed makes the files differ at each
    // offset; bytes that land in the wrong file are then noticed.
    auto content = [](std::size_t size, std::uint8_t seed) {
        Bytes bytes = Pattern(size);
        for (std::uint8_t& b : bytes) b ^= seed;
        return bytes;
    };
    std::vector<std::pair<std::string, Bytes>> kept;
    // P2 and P4 become the holes. P3 keeps them apart, and P5 separates the second from the free
    // space behind it.
    const std::pair<const char*, std::uint32_t> around[] = {
        {"P1.BIN", 2}, {"P2.BIN", 1}, {"P3.BIN", 2}, {"P4.BIN", 2}, {"P5.BIN", 1}};
    for (const auto& [name, clusters] : around) {
        // Seventeen bytes short of full clusters: the file still takes the number given, but ends
        // inside its last one.
        Bytes bytes = content(std::size_t{clusters} * c - 17, static_cast<std::uint8_t>(name[1]));
        WriteHost(dir_.Path(name), bytes);
        ASSERT_TRUE(Shell("mcopy " + i + Quoted(dir_.Path(name)) + " ::" + name));
        kept.emplace_back(name, bytes);
    }
    ASSERT_TRUE(Shell("mdel " + i + "::P2.BIN ::P4.BIN"));
    // The later element goes first; erasing P2 first would move P4 to another index.
    kept.erase(kept.begin() + 3);
    kept.erase(kept.begin() + 1);
    if (Geometry().type == platform::FatType::Fat32) {
        // FAT32 keeps a hint of the next free cluster; with it unknown, mtools looks from the start.
        Bytes fsInfo = ReadAt(image_, 48, 2);
        WriteAt(image_, (fsInfo[0] | fsInfo[1] << 8) * 512u + 492, Bytes{0xFF, 0xFF, 0xFF, 0xFF});
    }
    // Eight clusters, more than the two holes can take, with 300 bytes in the last one.
    Bytes frag = content(std::size_t{7} * c + 300, 0x5A);
    WriteHost(dir_.Path("frag"), frag);
    ASSERT_TRUE(Shell("mcopy " + i + Quoted(dir_.Path("frag")) + " ::FRAG.BIN"));
    std::vector<std::uint32_t> pieces = Pieces(image_, "FRAG.BIN");
    // Three pieces give at least two joins; with fewer, the spans built from the joins would test
    // little or nothing.
    ASSERT_GE(pieces.size(), 3u) << "FRAG.BIN is not in pieces";
    std::vector<std::uint32_t> joins;  // file offsets where one piece ends and the next begins
    // Adds up the pieces in bytes and leaves out the last, whose end is the end of the file.
    // Pieces of 1, 2 and 5 clusters give joins at c and 3c.
    for (std::size_t k = 0, at = 0; k + 1 < pieces.size(); ++k) joins.push_back(static_cast<std::uint32_t>(at += pieces[k] * c));
    // mtools changed the image while the first machine was running, so a new one starts from the
    // finished state.
    Restart();
    ASSERT_EQ(Mtype("FRAG.BIN"), frag);
    const auto size = static_cast<std::uint32_t>(frag.size());

    struct Span {
        std::uint32_t at, count;
    };
    // The whole file, a long span that starts and ends inside clusters, a short one within a
    // single cluster, and one that asks for 200 bytes more than are left.
    std::vector<Span> reads = {{0, size}, {c / 2 + 3, size - c - 10}, {c + 10, 20}, {size - 100, 300}};
    // Three bytes before each join and five after it, so one read has to jump between pieces.
    for (std::uint32_t join : joins) reads.push_back({join - 3, 8});
    Registers opened = dos_->Call(0x3D00, "D:\\FRAG.BIN");
    ASSERT_FALSE(opened.carry());
    for (const Span& r : reads) {
        SCOPED_TRACE("read of " + std::to_string(r.count) + " at " + std::to_string(r.at));
        dos_->Seek(opened.ax, r.at);
        Registers got = dos_->Call(0x3F00, "", static_cast<std::uint16_t>(r.count), opened.ax, DosCalls::kBuffer);
        // Cut at the end of the file: 300 bytes asked for at size - 100 give 100, without an
        // error.
        Bytes want(frag.begin() + r.at, frag.begin() + std::min(r.at + r.count, size));
        EXPECT_FALSE(got.carry());
        EXPECT_EQ(got.ax, want.size());
        EXPECT_EQ(dos_->Buffer(want.size()), want);
    }
    dos_->Call(0x3E00, "", 0, opened.ax);

    // These spans stay within the length, as a longer file would be refused: the first stops 77
    // bytes before the end and the second finishes on the last byte.
    std::vector<Span> writes = {{c / 3, size - c / 3 - 77}, {size - 5, 5}};
    for (std::uint32_t join : joins) writes.push_back({join - 7, 16});
    opened = dos_->Call(0x3D02, "D:\\FRAG.BIN");
    ASSERT_FALSE(opened.carry());
    Bytes expected = frag;
    for (std::size_t k = 0; k < writes.size(); ++k) {
        const Span& w = writes[k];
        SCOPED_TRACE("write of " + std::to_string(w.count) + " at " + std::to_string(w.at));
        // A different seed for each write, so that overlapping writes do not repeat the same bytes
        // and a lost one is seen.
        Bytes bytes = content(w.count, static_cast<std::uint8_t>(0x81 + k));
        dos_->Seek(opened.ax, w.at);
        Registers put = dos_->Write(opened.ax, bytes);
        EXPECT_FALSE(put.carry());
        EXPECT_EQ(put.ax, w.count);
        std::copy(bytes.begin(), bytes.end(), expected.begin() + w.at);
        // Compared after each write and before the close, with the earlier writes included in the
        // expected bytes.
        EXPECT_EQ(Mtype("FRAG.BIN"), expected);
    }
    dos_->Call(0x3E00, "", 0, opened.ax);
    // Nothing but FRAG.BIN's bytes changed.
    for (const auto& [name, bytes] : kept) EXPECT_EQ(Mtype(name), bytes) << name;
    // The files copied in SetUp share the volume with FRAG.BIN, so a write to a wrong cluster
    // could show up in one of them.
    for (std::size_t k = 0; k < kDosNames.size(); ++k) EXPECT_EQ(Mtype(kDosNames[k]), Files()[k].second) << kDosNames[k];
    EXPECT_TRUE(FsckClean(image_));
    ExpectFatCopiesEqual();
}

INSTANTIATE_TEST_SUITE_P(Volumes, FatFiles, ::testing::ValuesIn(kVolumes),
                         [](const ::testing::TestParamInfo<Volume>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelton::testing
