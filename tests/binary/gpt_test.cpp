// GPT disks: tables written by sfdisk (512-byte sectors) and fdisk -b 4096, their partitions
// as sfdisk numbers them, the sectors each drive reaches, the backup header when the primary is
// damaged, and every malformed table refused by the built program with its one line.
#include <gtest/gtest.h>

#include "platform/storage/attach_disk.h"
#include "platform/storage/image_file.h"
#include "platform/storage/partition_table.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/dos_calls.h"
#include "tests/support/child_process.h"

namespace ravelton::testing {
namespace {

using platform::FindPartition;
using platform::Partition;
using D = ImageDirectory;
using Layout = ImageDirectory::GptLayout;

// Works on disks that ImageDirectory makes, overwrites chosen bytes and checks the effect at three
// levels: FindPartition on an opened image, sector calls and file reads inside a TestMachine, and
// the built program. Le64At reads a little-endian 64-bit number, with which ArrayLba looks up the
// entry arrays. GptDisk repeats its tests for 512-byte and 4096-byte layouts, with a new disk for
// each test. GptFaults makes its pristine disks once, and Edited applies a table row to a copy, so
// rows do not affect one another. Layouts count in LBAs, found partitions in 512-byte sectors.
std::uint64_t Le64At(const std::string& path, std::uint64_t offset) {
    Bytes b = ReadAt(path, offset, 8);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | b[static_cast<std::size_t>(i)];
    return value;
}

// Where the tools put the entry arrays.
std::uint64_t ArrayLba(const std::string& disk, const Layout& layout, bool backup) {
    // The header keeps the LBA of its entry array at byte 72. With 512-byte sectors the primary's
    // field is at 1 * 512 + 72 = 584, and with the backup at LBA 81919 its field is at 41942600.
    return Le64At(disk, (backup ? layout.LastLba() : 1) * layout.lbaSize + 72);
}

std::unique_ptr<platform::ImageFile> Open(const std::string& path, bool readOnly = true) {
    auto opened = platform::ImageFile::Open(path, readOnly);
    // ASSERT returns without a value and so cannot stand in a function that returns one; EXPECT
    // records the failed open before value() is reached.
    EXPECT_TRUE(opened.has_value());
    return std::move(opened.value());
}

class GptDisk : public ::testing::TestWithParam<const Layout*> {
protected:
    // The order of the members matters: disk is built from both layout and dir, so it comes last.
    // The reference needs a parameter that outlives the test, which the addresses of the static
    // layouts give.
    const Layout& layout = *GetParam();
    ImageDirectory dir;
    std::string disk = dir.MakeGptDisk("gpt.img", layout);
};

TEST_P(GptDisk, PartitionsAreTheEntriesSfdiskNumbersAndTheFirstFatOneIsTakenWithoutNumber) {
    // This is 1 or 8, the number of 512-byte sectors in an LBA. Found partitions are given in
    // 512-byte sectors whatever the disk uses, so LBA 256 on a 4096-byte disk would be expected at
    // sector 2048.
    const std::uint64_t ratio = layout.lbaSize / 512;
    auto image = Open(disk);
    // 0 asks for the first FAT partition, which on the untouched disk is the same as number 1.
    for (int asked : {1, 2, 0}) {
        SCOPED_TRACE(asked);
        auto found = FindPartition(*image, asked);
        // why is null when a partition was found and otherwise points to the error text, so the
        // condition both tests for the error and names it.
        if (auto* why = (found ? nullptr : &found.error())) {
            ADD_FAILURE() << *why;
            continue;
        }
        const Partition& p = found->partition;
        const D::GptPartitionLayout& made = layout.partitions[asked == 0 ? 0 : asked - 1];
        EXPECT_EQ(p.number, made.number);
        EXPECT_EQ(p.scheme, platform::PartitionScheme::Gpt);
        EXPECT_EQ(p.lbaSize, layout.lbaSize);
        EXPECT_EQ(p.first.value, made.firstLba * ratio);
        EXPECT_EQ(p.sectorCount, made.lbaCount * ratio);
        EXPECT_EQ(p.name, made.name);
        EXPECT_EQ(platform::GuidText(p.typeGuid), made.typeGuid);
        EXPECT_EQ(found->notice, "");
    }
    // Without a number, a partition that holds no FAT boot sector is passed over.
    const Bytes boot = ReadAt(disk, layout.Offset(1), 512);
    // Zeroes the bytes-per-sector field of partition 1's boot sector. Its GPT entry stays valid,
    // so it is the contents and not the table that make the search go on to partition 2.
    WriteAt(disk, layout.Offset(1) + 11, Bytes{0, 0});
    auto second = FindPartition(*Open(disk), 0);
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_EQ(second->partition.number, 2);
    // Put back so that the hybrid check below starts with two valid FAT partitions again.
    WriteAt(disk, layout.Offset(1), boot);
    // A hybrid MBR's own entries are not read: the GPT's partition 1 is still the one taken.
    Bytes slot(16, 0);
    // Byte 4 of an MBR entry is the type, and the 32-bit values at 8 and 12 are its start and
    // length. The slot points at partition 2 and goes in second place, at 446 + 16, so the first
    // slot is left as it was.
    slot[4] = 0x06;
    PutLe(slot, 8, layout.Offset(2) / 512, 4);
    PutLe(slot, 12, 2048, 4);
    WriteAt(disk, 446 + 16, slot);
    auto hybrid = FindPartition(*Open(disk), 1);
    ASSERT_TRUE(hybrid.has_value()) << hybrid.error();
    EXPECT_EQ(hybrid->partition.first.value, layout.partitions[0].firstLba * ratio);
}

// Each drive reads its own partition's sectors, 512 bytes of each as INT 25h gives them, and
// its files; a sector past its end is not found, and a write stays inside it.
TEST_P(GptDisk, EachPartitionIsADriveOfItsOwnSectors) {
    auto config = BareConfig();
    config.Drive('D') = ImageDrive(disk, 1);
    config.Drive('E') = ImageDrive(disk, 2);
    const Bytes before = ReadFile(disk);
    {
        // The machine lives in this inner block so that it is destroyed before the disk file is
        // read back and compared below.
        TestMachine pc(config);
        DosCalls dos(*pc);
        for (int number : {1, 2}) {
            const char letter = static_cast<char>('C' + number);
            SCOPED_TRACE(std::string(1, letter) + ": partition " + std::to_string(number));
            // sectors counts in the disk's own LBAs, without the ratio of the test before, because
            // the sector calls take numbers in that unit.
            const std::uint64_t offset = layout.Offset(number), sectors = layout.partitions[number - 1].lbaCount;
            platform::DiskDrive* drive = pc->Disk(letter - 'A');
            ASSERT_TRUE(drive && drive->fat) << (drive ? drive->notFatReason : "no drive");
            EXPECT_EQ(drive->device->SectorSize(), layout.lbaSize);
            EXPECT_EQ(drive->device->SectorCount(), sectors);
            EXPECT_FALSE(dos.Sector(0x25, letter, 0).carry());
            EXPECT_EQ(dos.Buffer(512), ReadAt(disk, offset, 512));
            EXPECT_FALSE(dos.Sector(0x25, letter, static_cast<std::uint32_t>(sectors - 1)).carry());
            EXPECT_EQ(dos.Buffer(512), ReadAt(disk, offset + (sectors - 1) * layout.lbaSize, 512));
            // Sectors count from 0, so the number equal to the count is the first one past the
            // end.
            Registers past = dos.Sector(0x25, letter, static_cast<std::uint32_t>(sectors));
            EXPECT_TRUE(past.carry());
            EXPECT_EQ(past.ah(), 0x04);
            // The 0xEE filling would show in the final comparison of the file if the refused write
            // went through.
            dos.SetBuffer(Bytes(512, 0xEE));
            past = dos.Sector(0x26, letter, static_cast<std::uint32_t>(sectors));
            EXPECT_TRUE(past.carry());
            EXPECT_EQ(past.ah(), 0x04);
            // The expected text is asked for by partition number, which ties the file seen on a
            // drive to that partition.
            std::string words = D::GptVolumeText(number);
            EXPECT_EQ(dos.ReadAll(std::string(1, letter) + ":\\VOL.TXT"),
                      (std::variant<Bytes, std::uint16_t>(Bytes(words.begin(), words.end()))));
        }
        // The last sector of partition 1 written: nothing else of the disk changes.
        dos.SetBuffer(Bytes(512, 0x5A));
        EXPECT_FALSE(dos.Sector(0x26, 'D', static_cast<std::uint32_t>(layout.partitions[0].lbaCount - 1)).carry());
    }
    // In a 4096-byte sector just the first 512 bytes are expected to change; the other 3584 must
    // keep their contents.
    const std::uint64_t written = layout.Offset(1) + (layout.partitions[0].lbaCount - 1) * layout.lbaSize;
    Bytes expected = before;
    std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(written), 512, 0x5A);
    EXPECT_TRUE(ReadFile(disk) == expected) << "not just the sector written changed";
}

TEST_P(GptDisk, ADamagedHeaderGivesWayToTheOtherOne) {
    const std::string last = "LBA " + std::to_string(layout.LastLba());
    const std::uint64_t primaryArray = ArrayLba(disk, layout, false) * layout.lbaSize;
    // offset counts from the start of the disk. Byte 16 of a header holds its CRC32 and byte 0 the
    // signature; in the array row, 128 + 56 is the name of the second entry. No checksum is made
    // to match again, so the damage is what the reader meets.
    struct Case {
        const char* name;
        std::uint64_t offset;
        Bytes bytes;
        std::string notice;
    } cases[] = {
        {"primary header's CRC",
         layout.lbaSize + 16,
         {0, 0, 0, 0},
         "the primary GPT header at LBA 1 fails its CRC32; the backup GPT header at " + last + " is used"},
        {"primary header's signature",
         layout.lbaSize,
         {'E', 'F', 'I', ' ', 'P', 'A', 'R', 'X'},
         "the primary GPT header at LBA 1 has no signature \"EFI PART\"; the backup GPT header at " + last + " is used"},
        {"primary entry array",
         primaryArray + 128 + 56,
         {'X'},
         "the primary GPT header at LBA 1 has an entry array that fails its CRC32; the backup GPT header at " + last +
             " is used"},
        {"backup header's CRC",
         layout.LastLba() * layout.lbaSize + 16,
         {0, 0, 0, 0},
         "the backup GPT header at " + last + " fails its CRC32; the primary header is used"},
    };
    const Bytes pristine = ReadFile(disk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written back for every row; otherwise the damage would add up until neither header could
        // be used.
        WriteFile(disk, pristine);
        WriteAt(disk, c.offset, c.bytes);
        auto found = FindPartition(*Open(disk), 2);
        ASSERT_TRUE(found.has_value()) << found.error();
        EXPECT_EQ(found->partition.first.value, layout.Offset(2) / 512);
        // The array row overwrites the first letter of exactly this name in the primary, so 'Basic
        // data' can come only from the undamaged array.
        EXPECT_EQ(found->partition.name, "Basic data");
        EXPECT_EQ(found->notice, c.notice);
    }
}

INSTANTIATE_TEST_SUITE_P(SectorSizes, GptDisk, ::testing::Values(&D::kGpt512, &D::kGpt4096),
                         [](const auto& info) { return std::string("Sectors") + info.param->name; });

// The program itself, started on a GPT whose primary header is damaged, says so in one line
// on standard error and runs on the backup.
TEST(GptProgram, SaysOnStandardErrorThatTheBackupHeaderIsUsed) {
    ImageDirectory dir;
    std::string disk = dir.MakeGptDisk("gpt.img", D::kGpt512);
    WriteAt(disk, 512 + 16, Bytes{0, 0, 0, 0});
    std::string script = dir.Path("s"), err = dir.Path("err"), trace = dir.Path("trace");
    std::string text = "click 600 400\nkey q\n";
    WriteFile(script, Bytes(text.begin(), text.end()));
    ChildProcess::Options options;
    options.stderrPath = err;
    Finished run =
        RunToEnd({RAVELTON_BINARY, "--headless", "--script", script, "--trace", trace, "--drive", "C:=" + disk + "@2"}, options);
    EXPECT_EQ(run.exitCode, 0);
    // The whole of standard error is compared, so a second line or a repeated notice would fail
    // too.
    EXPECT_EQ(ReadText(err), "ravelton: drive C: (" + disk +
                                 "@2): the primary GPT header at LBA 1 fails its CRC32; the backup GPT header at LBA "
                                 "81919 is used\n");
    EXPECT_FALSE(ReadText(trace).empty()) << "the program did not run";
}

// Where a table change goes, in the disk of kGpt512 or kGpt4096.
struct GptEdit {
    enum Place { PrimaryHeader, BackupHeader, BothHeaders, EntryInBothArrays, BackupEntry, DiskByte } place;
    std::uint64_t offset;  // in the header, the entry or the disk
    int width;
    std::uint64_t value;
    // Counted from 1, as partitions are, and used just by the places that name an entry; 0 there
    // would point before the array.
    int entry = 0;
};

struct GptFault {
    const char* name;
    const Layout* layout;
    int asked;  // 0: no @N
    // An empty list leaves the disk intact: the refusal then comes from the partition asked for,
    // such as 129 in a table of 128.
    std::vector<GptEdit> edits;
    bool seal;  // the CRC32s made to match again, so that the fault itself is what is refused
    // The beginning of the expected message after the drive; a row may stop early where the text
    // goes on with a computed value such as a CRC32.
    std::string reason;
};

using E = GptEdit;
// These are byte offsets: kFirst, kLast and kName count within a 128-byte entry, the others within
// a header, so kFirstUsable and kLast are both 40 but in different places.
constexpr std::uint64_t kHeaderSize = 12, kMyLba = 24, kFirstUsable = 40, kLastUsable = 48, kEntriesLba = 72, kEntryCount = 80,
                        kEntrySize = 84, kFirst = 32, kLast = 40, kName = 56, kRevision = 8;
// Defined ahead of the table because kFaults is built from it, and objects within one file are
// initialized in the order they stand in. The backup's LBA 81919 is the last of the disk's 81920.
const std::string kBoth512 = "neither GPT header can be used: the primary at LBA 1 ";
const std::string kBackup512 = "; the backup at LBA 81919 ";

// Rows with seal false test the checksums and the signature themselves; the others get matching
// CRC32s, so that the reader goes on to the later checks. An array of 128 entries of 128 bytes
// takes 16384 / 512 = 32 LBAs, so one placed at 81888 ends at 81888 + 31 = 81919, on the backup
// header. A bad entry that the drive does not use is refused too, since the table is checked as a
// whole.
const GptFault kFaults[] = {
    {"header CRC",
     &D::kGpt512,
     2,
     {{E::BothHeaders, 60, 1, 0x77}},
     false,
     kBoth512 + "fails its CRC32" + kBackup512 + "fails its CRC32"},
    {"entry array CRC",
     &D::kGpt512,
     2,
     {{E::EntryInBothArrays, kName, 1, 'X', 2}},
     false,
     kBoth512 + "has an entry array that fails its CRC32" + kBackup512 + "has an entry array that fails its CRC32"},
    {"no GPT header at all",
     &D::kGpt512,
     2,
     {{E::BothHeaders, 0, 1, 'X'}},
     false,
     "the MBR's protective entry (EEh) says GPT, but no GPT header lies at LBA 1 or at the last LBA, for sectors of 512 "
     "or 4096 bytes"},
    {"revision",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kRevision, 4, 0x00020000}},
     true,
     kBoth512 + "has revision 00020000h, not 1.x" + kBackup512 + "has revision 00020000h, not 1.x"},
    {"header size 91",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kHeaderSize, 4, 91}},
     true,
     kBoth512 + "has a header size of 91, outside 92 to 512" + kBackup512 + "has a header size of 91, outside 92 to 512"},
    {"header size past the sector",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kHeaderSize, 4, 513}},
     true,
     kBoth512 + "has a header size of 513, outside 92 to 512" + kBackup512 + "has a header size of 513, outside 92 to 512"},
    {"header size past a 4096-byte sector",
     &D::kGpt4096,
     2,
     {{E::BothHeaders, kHeaderSize, 4, 4097}},
     true,
     "neither GPT header can be used: the primary at LBA 1 has a header size of 4097, outside 92 to 4096; the backup at "
     "LBA 8191 has a header size of 4097, outside 92 to 4096"},
    {"header in the wrong place",
     &D::kGpt512,
     2,
     {{E::PrimaryHeader, kMyLba, 8, 2}, {E::BackupHeader, kMyLba, 8, 3}},
     true,
     kBoth512 + "says it lies at LBA 2" + kBackup512 + "says it lies at LBA 3"},
    {"entry size not a multiple of 128",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kEntrySize, 4, 129}},
     true,
     kBoth512 + "has an entry size of 129, not a multiple of 128 from 128 to 4096" + kBackup512 +
         "has an entry size of 129, not a multiple of 128 from 128 to 4096"},
    {"entry size 0",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kEntrySize, 4, 0}},
     true,
     kBoth512 + "has an entry size of 0, not a multiple of 128 from 128 to 4096" + kBackup512 +
         "has an entry size of 0, not a multiple of 128 from 128 to 4096"},
    {"1025 entries",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kEntryCount, 4, 1025}},
     true,
     kBoth512 + "has 1025 entries, more than 1024" + kBackup512 + "has 1025 entries, more than 1024"},
    {"entry array past the disk",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kEntriesLba, 8, 81900}},
     true,
     kBoth512 + "has its entry array at LBA 81900 (32 LBAs), past the end of the disk (81920 LBAs)" + kBackup512 +
         "has its entry array at LBA 81900 (32 LBAs), past the end of the disk (81920 LBAs)"},
    {"entry array at LBA 2^64 - 1",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kEntriesLba, 8, ~0ull}},
     true,
     kBoth512 + "has its entry array at LBA 18446744073709551615 (32 LBAs), past the end of the disk (81920 LBAs)" + kBackup512 +
         "has its entry array at LBA 18446744073709551615 (32 LBAs), past the end of the disk (81920 LBAs)"},
    {"entry array over the primary header",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kEntriesLba, 8, 1}},
     true,
     kBoth512 + "has its entry array at LBA 1 to 32, over the primary header at LBA 1" + kBackup512 +
         "has its entry array at LBA 1 to 32, over the primary header at LBA 1"},
    {"entry array over the backup header",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kEntriesLba, 8, 81888}},
     true,
     kBoth512 + "has its entry array at LBA 81888 to 81919, over the backup header at LBA 81919" + kBackup512 +
         "has its entry array at LBA 81888 to 81919, over the backup header at LBA 81919"},
    {"entry array among the partitions",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kEntriesLba, 8, 2048}},
     true,
     kBoth512 + "has its entry array at LBA 2048 to 2079, inside the usable LBA 2048 to 81886" + kBackup512 +
         "has its entry array at LBA 2048 to 2079, inside the usable LBA 2048 to 81886"},
    {"usable LBAs the wrong way round",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kFirstUsable, 8, 81887}},
     true,
     kBoth512 + "has its first usable LBA 81887 past its last usable LBA 81886" + kBackup512 +
         "has its first usable LBA 81887 past its last usable LBA 81886"},
    {"usable LBAs over the backup header",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kLastUsable, 8, 81919}},
     true,
     kBoth512 + "has usable LBAs up to 81919, which reach the backup header at LBA 81919 or pass the end of the disk" +
         kBackup512 + "has usable LBAs up to 81919, which reach the backup header at LBA 81919 or pass the end of the disk"},
    {"usable LBAs over the primary header",
     &D::kGpt512,
     2,
     {{E::BothHeaders, kFirstUsable, 8, 1}},
     true,
     kBoth512 + "has usable LBAs from 1, over the primary header at LBA 1" + kBackup512 +
         "has usable LBAs from 1, over the primary header at LBA 1"},
    {"partition ending before it starts",
     &D::kGpt512,
     2,
     {{E::EntryInBothArrays, kLast, 8, 20479, 2}},
     true,
     "GPT partition 2 ends at LBA 20479, before it starts at LBA 20480"},
    {"partition past the last usable LBA",
     &D::kGpt512,
     2,
     {{E::EntryInBothArrays, kLast, 8, 81887, 2}},
     true,
     "GPT partition 2 (LBA 20480 to 81887) lies outside the usable LBA 2048 to 81886"},
    {"partition before the first usable LBA",
     &D::kGpt512,
     2,
     {{E::EntryInBothArrays, kFirst, 8, 2047, 1}},
     true,
     "GPT partition 1 (LBA 2047 to 18431) lies outside the usable LBA 2048 to 81886"},
    {"partition at LBA 2^63",
     &D::kGpt512,
     2,
     {{E::EntryInBothArrays, kFirst, 8, 1ull << 63, 2}, {E::EntryInBothArrays, kLast, 8, ~0ull, 2}},
     true,
     "GPT partition 2 (LBA 9223372036854775808 to 18446744073709551615) lies outside the usable LBA 2048 to 81886"},
    {"partitions overlapping",
     &D::kGpt512,
     2,
     {{E::EntryInBothArrays, kLast, 8, 20480, 1}},
     true,
     "GPT partitions 1 and 2 overlap (LBA 2048 to 20480 and LBA 20480 to 53247)"},
    {"a bad entry the drive does not use",
     &D::kGpt512,
     1,
     {{E::EntryInBothArrays, kLast, 8, 90000, 2}},
     true,
     "GPT partition 2 (LBA 20480 to 90000) lies outside the usable LBA 2048 to 81886"},
    {"backup disagreeing on the usable LBAs",
     &D::kGpt512,
     2,
     {{E::BackupHeader, kLastUsable, 8, 81885}},
     true,
     "the backup GPT header at LBA 81919 disagrees with the primary: its last usable LBA is 81886 in the primary and "
     "81885 in the backup"},
    {"backup disagreeing on an entry",
     &D::kGpt512,
     2,
     {{E::BackupEntry, kName, 1, 'X', 2}},
     true,
     "the backup GPT header at LBA 81919 disagrees with the primary: its entry array CRC32 is "},
    {"backup disagreeing on the disk",
     &D::kGpt4096,
     2,
     {{E::BackupHeader, 56, 1, 0x77}},
     true,
     "the backup GPT header at LBA 8191 disagrees with the primary: its disk GUID differs"},
    {"empty entry", &D::kGpt512, 3, {}, true, "GPT partition 3 is empty"},
    {"no such entry", &D::kGpt512, 129, {}, true, "GPT partition 129 does not exist (the table has 128 entries)"},
    {"no FAT partition",
     &D::kGpt512,
     0,
     {{E::DiskByte, 2048 * 512 + 11, 2, 0}, {E::DiskByte, 20480 * 512 + 11, 2, 0}},
     true,
     "the partition table holds no FAT partition"},
};

class GptFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new ImageDirectory;
        // The name of the layout keeps the two pristine files apart, and Edited finds its source
        // by the same name.
        for (const Layout* layout : {&D::kGpt512, &D::kGpt4096})
            dir_->MakeGptDisk(std::string("pristine") + layout->name, *layout);
    }
    static void TearDownTestSuite() { delete dir_; }
    // The pristine disk of the layout with the row's edits, as a file of its own.
    static std::string Edited(const GptFault& row) {
        const Layout& layout = *row.layout;
        // edited.img is the same path for every row, so the returned path holds that row's disk
        // just until the next call.
        std::string pristine = dir_->Path(std::string("pristine") + layout.name), path = dir_->Path("edited.img");
        // --sparse=always turns runs of zeros into holes, so a copy for every row takes little
        // disk space.
        EXPECT_TRUE(Shell("cp --sparse=always " + Quoted(pristine) + " " + Quoted(path)));
        const std::uint64_t headers[] = {layout.lbaSize, layout.LastLba() * layout.lbaSize};
        // Read from the pristine disk, so that an edit of the header's array position does not
        // change where entry edits go.
        const std::uint64_t arrays[] = {ArrayLba(pristine, layout, false) * layout.lbaSize,
                                        ArrayLba(pristine, layout, true) * layout.lbaSize};
        for (const GptEdit& e : row.edits) {
            Bytes value(static_cast<std::size_t>(e.width));
            PutLe(value, 0, e.value, e.width);
            std::vector<std::uint64_t> at;
            // Entries are 128 bytes long: entry 2 with kLast gives 1 * 128 + 40 = 168 from the
            // start of the array.
            std::uint64_t entry = static_cast<std::uint64_t>(e.entry - 1) * 128 + e.offset;
            switch (e.place) {
                case GptEdit::PrimaryHeader: at = {headers[0] + e.offset}; break;
                case GptEdit::BackupHeader: at = {headers[1] + e.offset}; break;
                case GptEdit::BothHeaders: at = {headers[0] + e.offset, headers[1] + e.offset}; break;
                case GptEdit::EntryInBothArrays: at = {arrays[0] + entry, arrays[1] + entry}; break;
                case GptEdit::BackupEntry: at = {arrays[1] + entry}; break;
                case GptEdit::DiskByte: at = {e.offset}; break;
            }
            for (std::uint64_t offset : at) WriteAt(path, offset, value);
        }
        if (row.seal) {
            // This has to follow the edits, or the sums would cover the old bytes. Each header is
            // sealed separately, so an edit of the backup alone leaves both valid but in
            // disagreement, which is what those rows test.
            SealGptHeader(path, layout.lbaSize, 1);
            SealGptHeader(path, layout.lbaSize, layout.LastLba());
        }
        return path;
    }
    static ImageDirectory* dir_;
};

ImageDirectory* GptFaults::dir_ = nullptr;

TEST_F(GptFaults, EachIsRefusedByTheProgramWithOneLineNamingTheDiskThePartitionAndTheFault) {
    std::string script = dir_->Path("s"), err = dir_->Path("err"), trace = dir_->Path("trace");
    std::string text = "click 600 400\nkey q\n";
    WriteFile(script, Bytes(text.begin(), text.end()));
    for (const GptFault& row : kFaults) {
        SCOPED_TRACE(row.name);
        std::string disk = Edited(row);
        std::string drive = "C:=" + disk + (row.asked ? "@" + std::to_string(row.asked) : "");
        ChildProcess::Options options;
        options.stderrPath = err;
        // A trace left from an earlier run would look as if the program had started, so it is
        // removed first.
        std::remove(trace.c_str());
        Finished run = RunToEnd({RAVELTON_BINARY, "--headless", "--script", script, "--trace", trace, "--drive", drive}, options);
        EXPECT_EQ(run.exitCode, 2);
        std::string line = ReadText(err);
        // substr(3) drops 'C:=' and leaves the path with its '@N', as the program quotes it.
        std::string expected = "ravelton: drive C: (" + drive.substr(3) + "): " + row.reason;
        // Just the start is compared, as reason may end before the message does; the two checks
        // below see that it is one finished line.
        EXPECT_EQ(line.substr(0, expected.size()), expected) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_EQ(line.back(), '\n');
        EXPECT_TRUE(ReadText(trace).empty()) << "the program started";
    }
}

// The limits are inclusive: a partition may end on the last usable LBA and the next start right
// after the one before it.
TEST_F(GptFaults, APartitionOnTheUsableLimitsIsTaken) {
    std::string script = dir_->Path("s");
    std::string text = "click 600 400\nkey q\n";
    WriteFile(script, Bytes(text.begin(), text.end()));
    // Entry 2 ends on 81886, the last usable LBA, and entry 1 on 20479, directly before entry 2's
    // start at 20480. One LBA more in either is a fault in the table above.
    const GptFault row{"partition ending at the last usable LBA",
                       &D::kGpt512,
                       2,
                       {{E::EntryInBothArrays, kLast, 8, 81886, 2}, {E::EntryInBothArrays, kLast, 8, 20479, 1}},
                       true,
                       ""};
    ChildProcess::Options options;
    options.stderrPath = dir_->Path("err");
    Finished run = RunToEnd({RAVELTON_BINARY, "--headless", "--script", script, "--drive", "C:=" + Edited(row) + "@2"}, options);
    // Empty standard error also shows that the two headers still agree after the edits and that no
    // notice was given.
    EXPECT_EQ(ReadText(options.stderrPath), "");
    EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
}  // namespace ravelton::testing
