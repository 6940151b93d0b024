// MBR partitions: a disk written by the test with a FAT16 primary partition and a FAT12 logical
// one, then the same table with one entry changed per row.
#include <gtest/gtest.h>

#include "platform/storage/attach_disk.h"
#include "platform/storage/image_file.h"
#include "platform/storage/partition_table.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/dos_calls.h"

namespace ravelton::testing {
namespace {

using platform::FindPartition;
using platform::Partition;
using D = ImageDirectory;

// Asking for 0 means the first FAT partition, which is number 1 while its type is 0x06. Logical
// partitions count from 5, however few primary slots are in use.
TEST(PartitionTable, FindsPrimaryAndLogicalPartitionsAndTheFirstFatOne) {
    ImageDirectory dir;
    std::string disk = dir.MakePartitionedDisk("disk.img");
    auto opened = platform::ImageFile::Open(disk, true);
    ASSERT_TRUE(opened.has_value());
    platform::ImageFile& image = *opened.value();
    struct Case {
        int asked;
        int number;
        std::uint8_t type;
        std::uint64_t first, count;
    } cases[] = {
        {1, 1, 0x06, D::kPart1Start, D::kPart1Sectors},
        {5, 5, 0x01, D::kLogicalStart, D::kLogicalSectors},
        {0, 1, 0x06, D::kPart1Start, D::kPart1Sectors},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        auto found = FindPartition(image, c.asked);
        // A failed lookup is recorded with its reason and the loop goes on, so one bad row does
        // not hide the others.
        if (auto* why = (found ? nullptr : &found.error())) {
            ADD_FAILURE() << *why;
            continue;
        }
        const Partition& p = found->partition;
        EXPECT_EQ(p.number, c.number);
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.first.value, c.first);
        EXPECT_EQ(p.sectorCount, c.count);
    }
    // Without a FAT primary partition the first FAT one is the logical one.
    WriteAt(disk, 446 + 4, Bytes{0x83});
    // The byte just changed, at 450, is the type of the first slot, so the search now has to enter
    // the extended container. The device must cover the partition alone, hence the comparison with
    // kLogicalSectors and not with the size of the disk.
    auto attached = platform::AttachDisk('C', ImageDrive(disk));
    ASSERT_TRUE(attached.has_value()) << attached.error();
    const platform::DiskDrive& drive = attached.value();
    ASSERT_TRUE(drive.fat) << drive.notFatReason;
    EXPECT_EQ(drive.fat->type, platform::FatType::Fat12);
    EXPECT_EQ(drive.device->SectorCount(), D::kLogicalSectors);
}

// One number to be put over the finished table, with its width in bytes.
struct Edit {
    std::uint64_t offset;  // in the disk
    int width;
    std::uint64_t value;
};

// Byte offsets of a slot's fields in the MBR (at 0) or an EBR.
constexpr std::uint64_t Type(std::uint64_t table, int slot) { return table + 446 + 16 * slot + 4; }
// In the MBR a start counts from the beginning of the disk. In an EBR the partition's own start
// counts from that EBR, and the link's start from the beginning of the container. Start(0, 1) is
// 446 + 16 + 8 = 470.
constexpr std::uint64_t Start(std::uint64_t table, int slot) { return table + 446 + 16 * slot + 8; }
constexpr std::uint64_t Count(std::uint64_t table, int slot) { return table + 446 + 16 * slot + 12; }
constexpr std::uint64_t kEbr = D::kExtendedStart * 512;
// This sector holds zeros until a row fills it, so a row that links here must also write the
// 0xAA55 signature.
constexpr std::uint64_t kSecondEbr = (D::kExtendedStart + 3000) * 512;
// True because the container reaches exactly to the end of the disk.
constexpr std::uint64_t kLastEbr = (D::kDiskSectors - 1) * 512;  // the container's last sector

// The reason need only occur within the error, so a row may give just the part that matters to it.
struct BadTable {
    const char* name;
    std::vector<Edit> edits;
    int asked;
    const char* reason;
};

// The first partition starts at 2048, so a count of 38912 ends it at 40960. The wrapping row adds
// 32768 to 4294967040, giving 4294999808; kept to 32 bits that would be 32512, which looks like a
// valid end inside the disk. Rows that link without setting a start leave it 0, which leads back
// to the container's first EBR and so makes the loop.
const BadTable kBadTables[] = {
    {"partition past the end",
     {{Count(0, 0), 4, D::kDiskSectors}},
     1,
     "partition 1 ends at sector 40960, past the end of the disk (38912 sectors)"},
    {"start and size wrap at 2^32", {{Start(0, 0), 4, 0xFFFFFF00}}, 1, "partition 1: its start 4294967040 and size 32768 wrap"},
    {"the same found as the first FAT one", {{Start(0, 0), 4, 0xFFFFFF00}}, 0, "partition 1: its start"},
    {"empty slot", {}, 3, "partition 3 is empty"},
    {"slot with a type and no sectors", {{Type(0, 2), 1, 0x06}}, 3, "partition 3 is empty"},
    {"extended container asked for", {}, 2, "partition 2 is an extended partition"},
    {"no such logical partition", {}, 6, "partition 6 does not exist"},
    {"no such partition without a container", {{Type(0, 1), 1, 0x00}}, 5, "partition 5 does not exist"},
    {"no FAT partition", {{Type(0, 0), 1, 0x83}, {Type(kEbr, 0), 1, 0x83}}, 0, "holds no FAT partition"},
    {"extended container past the end", {{Count(0, 1), 4, 0x10000}}, 5, "partition 2 ends at sector"},
    {"logical partition past the end", {{Count(kEbr, 0), 4, 0x10000}}, 5, "partition 5 ends at sector"},
    {"logical partition wrapping", {{Start(kEbr, 0), 4, 0xFFFFFFF0}}, 5, "partition 5: its start"},
    {"chain linking to itself", {{Type(kEbr, 1), 1, 0x05}, {Count(kEbr, 1), 4, 1}}, 6, "loops back at partition 6"},
    {"chain of two looping",
     {{Type(kEbr, 1), 1, 0x05},
      {Start(kEbr, 1), 4, 3000},
      {Count(kEbr, 1), 4, 1},
      {kSecondEbr + 510, 2, 0xAA55},
      {Type(kSecondEbr, 1), 1, 0x05},
      {Count(kSecondEbr, 1), 4, 1}},
     7,
     "loops back at partition 7"},
    {"link outside the container",
     {{Type(kEbr, 1), 1, 0x05}, {Start(kEbr, 1), 4, 5000}, {Count(kEbr, 1), 4, 1}},
     6,
     "the extended boot record of partition 6 lies outside partition 2"},
    {"link one sector past the container's end",
     {{Type(kEbr, 1), 1, 0x05}, {Start(kEbr, 1), 4, D::kExtendedSectors}, {Count(kEbr, 1), 4, 1}},
     6,
     "the extended boot record of partition 6 lies outside partition 2"},
    // The record there is read: it is the one that says its partition is empty.
    {"link to the container's last sector is followed",
     {{Type(kEbr, 1), 1, 0x05},
      {Start(kEbr, 1), 4, D::kExtendedSectors - 1},
      {Count(kEbr, 1), 4, 1},
      {kLastEbr + 510, 2, 0xAA55}},
     6,
     "partition 6 is empty"},
    {"primary partition one sector past the end",
     {{Count(0, 0), 4, D::kDiskSectors - D::kPart1Start + 1}},
     1,
     "partition 1 ends at sector 38913, past the end of the disk (38912 sectors)"},
    {"extended container one sector past the end",
     {{Count(0, 1), 4, D::kExtendedSectors + 1}},
     5,
     "partition 2 ends at sector 38913, past the end of the disk (38912 sectors)"},
    {"logical partition one sector past the end",
     {{Count(kEbr, 0), 4, D::kDiskSectors - D::kLogicalStart + 1}},
     5,
     "partition 5 ends at sector 38913, past the end of the disk (38912 sectors)"},
    {"no signature", {{510, 2, 0}}, 1, "no partition table"},
    {"a boot flag that is neither 00h nor 80h", {{446, 1, 0x12}}, 1, "no partition table"},
};

class BadPartitionTable : public ::testing::TestWithParam<BadTable> {};

// The disk of MakePartitionedDisk with the edits made; the table alone matters here, the
// volumes' sectors stay zeros.
MemoryDisk EditedTable(const std::vector<Edit>& edits) {
    // Slots that are not written stay zero, and the rows expecting an empty slot 3 depend on that.
    MemoryDisk disk(D::kDiskSectors);
    // The signature is written with every slot, so each table touched here is valid until an edit
    // spoils it.
    auto slot = [&](std::uint64_t table, int i, std::uint8_t type, std::uint64_t start, std::uint64_t count) {
        disk.Put(Type(table, i), type, 1);
        disk.Put(Start(table, i), start, 4);
        disk.Put(Count(table, i), count, 4);
        disk.Put(table + 510, 0xAA55, 2);
    };
    slot(0, 0, 0x06, D::kPart1Start, D::kPart1Sectors);
    slot(0, 1, 0x05, D::kExtendedStart, D::kExtendedSectors);
    // The start is made relative to the EBR, which sits in the container's first sector.
    slot(kEbr, 0, 0x01, D::kLogicalStart - D::kExtendedStart, D::kLogicalSectors);
    // The edits must come last, as they replace fields and signatures written above. They are
    // applied in order, so a later edit of the same bytes wins.
    for (const Edit& e : edits) disk.Put(e.offset, e.value, e.width);
    return disk;
}

// GoogleTest finds this through the namespace of BadTable and prints the row's name in place of
// its raw bytes.
void PrintTo(const BadTable& row, std::ostream* out) { *out << row.name; }

// Test names may not hold spaces or punctuation, so only letters and digits are kept: "start and
// size wrap at 2^32" becomes startandsizewrapat232. Names within a table must still differ after
// this, since GoogleTest rejects duplicates.
template <typename Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    // The cast matters because isalnum is undefined for a negative char.
    for (char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

TEST_P(BadPartitionTable, IsRefusedNamingThePartition) {
    const BadTable& c = GetParam();
    MemoryDisk disk = EditedTable(c.edits);
    auto found = FindPartition(disk, c.asked);
    // Stops here on success, since there would be no error to read below.
    ASSERT_FALSE(found.has_value()) << "accepted";
    EXPECT_NE(found.error().find(c.reason), std::string::npos) << found.error();
}

INSTANTIATE_TEST_SUITE_P(Table, BadPartitionTable, ::testing::ValuesIn(kBadTables), RowName<BadTable>);

struct EdgeTable {
    const char* name;
    std::vector<Edit> edits;
    int asked;
    // What FindPartition must return, with first counted from the beginning of the disk even for a
    // logical partition.
    struct {
        int number;
        std::uint8_t type;
        std::uint64_t first, sectorCount;
    } found;
};

// Each row's one-sector-further twin is refused in the table above.
const EdgeTable kEdgeTables[] = {
    {"primary partition ending at the disk's end",
     {{Count(0, 0), 4, D::kDiskSectors - D::kPart1Start}},
     1,
     {1, 0x06, D::kPart1Start, D::kDiskSectors - D::kPart1Start}},
    {"logical partition ending at the disk's end",
     {{Count(kEbr, 0), 4, D::kDiskSectors - D::kLogicalStart}},
     5,
     {5, 0x01, D::kLogicalStart, D::kDiskSectors - D::kLogicalStart}},
    {"extended container ending at the disk's end", {}, 5, {5, 0x01, D::kLogicalStart, D::kLogicalSectors}},
};

void PrintTo(const EdgeTable& row, std::ostream* out) { *out << row.name; }

class EdgePartitionTable : public ::testing::TestWithParam<EdgeTable> {};

// Guards the limit from the accepting side: 2048 + 36864 = 38912 ends exactly with the disk and is
// allowed, while one sector more is refused. The primary partition grown this far overlaps the
// container, and that alone is no reason to refuse it.
TEST_P(EdgePartitionTable, IsAccepted) {
    const EdgeTable& c = GetParam();
    MemoryDisk disk = EditedTable(c.edits);
    auto found = FindPartition(disk, c.asked);
    ASSERT_TRUE(found.has_value()) << found.error();
    const Partition& p = found->partition;
    EXPECT_EQ(p.number, c.found.number);
    EXPECT_EQ(p.type, c.found.type);
    EXPECT_EQ(p.first.value, c.found.first);
    EXPECT_EQ(p.sectorCount, c.found.sectorCount);
}

INSTANTIATE_TEST_SUITE_P(Table, EdgePartitionTable, ::testing::ValuesIn(kEdgeTables), RowName<EdgeTable>);

// The type of the container itself and the type used for the links, passed on in that order to
// MakeLogicalChainDisk.
struct Container {
    const char* name;
    std::uint8_t type, linkType;
};

void PrintTo(const Container& row, std::ostream* out) { *out << row.name; }

class LogicalChain : public ::testing::TestWithParam<Container> {};

// The chain is checked twice: first by the numbers FindPartition gives, then by reading through
// DOS with each partition as a drive of its own.
TEST_P(LogicalChain, EachLogicalPartitionIsReadAtItsOwnSectors) {
    ImageDirectory dir;
    std::string disk = dir.MakeLogicalChainDisk("chain.img", GetParam().type, GetParam().linkType);
    // Partition 5 gets a sector full of 0xA5, 6 one of 0xA6, so a sector read from the wrong
    // partition shows whose it is.
    auto marker = [](int number) { return Bytes(512, static_cast<std::uint8_t>(0xA0 + number)); };
    // The last sector is marked because an error in start or length shows there. It is written
    // before the image is opened for reading.
    for (const D::Logical& l : D::kChain) WriteAt(disk, (l.first + l.count - 1) * 512, marker(l.number));
    {
        // The enclosing block closes this image before the test machine opens the same file.
        auto opened = platform::ImageFile::Open(disk, true);
        ASSERT_TRUE(opened.has_value());
        platform::ImageFile& image = *opened.value();
        for (const D::Logical& l : D::kChain) {
            SCOPED_TRACE(l.number);
            auto found = FindPartition(image, l.number);
            if (auto* why = (found ? nullptr : &found.error())) {
                ADD_FAILURE() << *why;
                continue;
            }
            const Partition& p = found->partition;
            EXPECT_EQ(p.number, l.number);
            EXPECT_EQ(p.type, 0x01);
            EXPECT_EQ(p.first.value, l.first);
            EXPECT_EQ(p.sectorCount, l.count);
        }
    }

    auto config = BareConfig();
    // Partition 5 becomes E, 6 becomes F and 7 becomes G.
    auto letter = [](const D::Logical& l) { return static_cast<char>('E' + (l.number - 5)); };
    for (const D::Logical& l : D::kChain) config.Drive(letter(l)) = ImageDrive(disk, l.number, true);
    TestMachine pc(config);
    DosCalls dos(*pc);
    std::vector<Bytes> bootSectors;
    for (const D::Logical& l : D::kChain) {
        SCOPED_TRACE(std::string(1, letter(l)) + ": partition " + std::to_string(l.number));
        // Sectors are numbered from the start of the partition, so the last one is count - 1
        // wherever the partition lies on the disk.
        const std::uint32_t last = static_cast<std::uint32_t>(l.count - 1);
        // The expected boot sector comes from the volume's separate file, not from the disk under
        // test, so a wrong offset cannot agree with itself.
        bootSectors.push_back(ReadAt(dir.Path("chain.img.p" + std::to_string(l.number)), 0, 512));
        EXPECT_FALSE(dos.Sector(0x25, letter(l), 0).carry());
        EXPECT_EQ(dos.Buffer(512), bootSectors.back()) << "sector 0 is not the partition's own boot sector";
        EXPECT_FALSE(dos.Sector(0x25, letter(l), last).carry());
        EXPECT_EQ(dos.Buffer(512), marker(l.number)) << "the last sector is not the partition's own";
        // This sector number equals the partition's count, the first one outside it. The limit has
        // to be the partition's, even where the disk itself goes on.
        Registers past = dos.Sector(0x25, letter(l), last + 1);
        EXPECT_TRUE(past.carry());
        EXPECT_EQ(past.ah(), 0x04);
        // Opening a file also needs the FAT, the root directory and the data area to be found from
        // the partition's start. The variant compared holds bytes, so a DOS error code does not
        // match.
        std::string words = D::VolumeText(l.number);
        auto read = dos.ReadAll(std::string(1, letter(l)) + ":\\VOL.TXT");
        EXPECT_EQ(read, (std::variant<Bytes, std::uint16_t>(Bytes(words.begin(), words.end()))));
    }
    // The volumes differ, so none of the checks above can pass by reading another one.
    EXPECT_NE(bootSectors[0], bootSectors[1]);
    EXPECT_NE(bootSectors[1], bootSectors[2]);
}

// Both containers use links of type 0x05, so the second run shows that a 0x0F container is entered
// and its 0x05 links are followed.
INSTANTIATE_TEST_SUITE_P(Containers, LogicalChain,
                         ::testing::Values(Container{"Type05", 0x05, 0x05}, Container{"Type0F", 0x0F, 0x05}),
                         [](const ::testing::TestParamInfo<Container>& info) { return std::string(info.param.name); });

// Without a partition number the floppy is attached as one volume of 2880 sectors, which is 1440
// KB. Asking for partition 1 forces a table lookup, which must fail and not fall back to the whole
// image.
TEST(PartitionTable, AVolumeImageIsTakenWholeAndHasNoPartitions) {
    ImageDirectory dir;
    std::string floppy = dir.MakeFloppy("a.img");
    auto whole = platform::AttachDisk('A', ImageDrive(floppy));
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole.value().device->SectorCount(), 2880u);
    auto part = platform::AttachDisk('A', ImageDrive(floppy, 1));
    ASSERT_FALSE(part.has_value());
    EXPECT_NE(part.error().find("no partition table"), std::string::npos);
}

}  // namespace
}  // namespace ravelton::testing
