// GPT tables the tools do not write but the format allows: headers longer than 92 bytes, whose
// CRC32 covers exactly their stated size; entry arrays that end inside their last LBA, whose
// CRC32 and entries stop at the stated count; and hybrid MBRs, whose protective entry may sit in
// any slot and whose other slots are never read as the disk's partitions.
#include <gtest/gtest.h>

#include "platform/storage/image_file.h"
#include "platform/storage/partition_table.h"
#include "tests/fixtures/disk_images.h"

namespace ravelton::testing {
namespace {

using platform::FindPartition;
using platform::Partition;
using D = ImageDirectory;
using Layout = ImageDirectory::GptLayout;

constexpr std::uint64_t kHeaderSize = 12, kEntriesLba = 72, kEntryCount = 80;

std::uint64_t Le64At(const std::string& path, std::uint64_t offset) {
    Bytes b = ReadAt(path, offset, 8);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | b[static_cast<std::size_t>(i)];
    return value;
}

std::unique_ptr<platform::ImageFile> Open(const std::string& path) {
    auto opened = platform::ImageFile::Open(path, true);
    EXPECT_TRUE(opened.has_value());
    return std::move(opened.value());
}

// Each header's byte offset in the disk: the primary's, then the backup's.
std::array<std::uint64_t, 2> Headers(const Layout& layout) { return {layout.lbaSize, layout.LastLba() * layout.lbaSize}; }

void Seal(const std::string& disk, const Layout& layout) {
    SealGptHeader(disk, layout.lbaSize, 1);
    SealGptHeader(disk, layout.lbaSize, layout.LastLba());
}

// Partition 2 as the drive D:=disk@2 would take it, and the notice that came with it.
platform::Expected<platform::FoundPartition, std::string> SecondPartition(const std::string& disk) {
    return FindPartition(*Open(disk), 2);
}

class GptEdges : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new ImageDirectory;
        for (const Layout* layout : {&D::kGpt512, &D::kGpt4096})
            dir_->MakeGptDisk(std::string("pristine") + layout->name, *layout);
    }
    static void TearDownTestSuite() { delete dir_; }
    static std::string Copy(const Layout& layout) {
        std::string path = dir_->Path("edited.img");
        EXPECT_TRUE(
            Shell("cp --sparse=always " + Quoted(dir_->Path(std::string("pristine") + layout.name)) + " " + Quoted(path)));
        return path;
    }
    static ImageDirectory* dir_;
};

ImageDirectory* GptEdges::dir_ = nullptr;

// A header of more than 92 bytes: the bytes after 92 count in its CRC32 up to the size it states
// and no further. Byte 100 of both headers is set before they are sealed.
TEST_F(GptEdges, AHeaderLongerThan92BytesIsCheckedOverItsStatedSize) {
    const std::string usesBackup = "the primary GPT header at LBA 1 fails its CRC32; the backup GPT header at LBA ";
    struct Case {
        const char* name;
        const Layout* layout;
        std::uint32_t size;
        std::int64_t changedAfterSealing;  // in the primary header, -1 for none
        bool primaryFails;
    } cases[] = {
        {"128 bytes", &D::kGpt512, 128, -1, false},
        {"a whole 512-byte sector", &D::kGpt512, 512, -1, false},
        {"512 bytes of a 4096-byte sector", &D::kGpt4096, 512, -1, false},
        {"a whole 4096-byte sector", &D::kGpt4096, 4096, -1, false},
        {"a byte past 92 changed", &D::kGpt512, 128, 100, true},
        {"the last byte of a 4096-byte header changed", &D::kGpt4096, 4096, 4095, true},
        {"a byte past the stated size changed", &D::kGpt512, 128, 128, false},
        {"a byte past 512 of 4096 changed", &D::kGpt4096, 512, 3000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Layout& layout = *c.layout;
        std::string disk = Copy(layout);
        for (std::uint64_t header : Headers(layout)) {
            Bytes size(4);
            PutLe(size, 0, c.size, 4);
            WriteAt(disk, header + kHeaderSize, size);
            WriteAt(disk, header + 100, Bytes{0x5A});
        }
        Seal(disk, layout);
        if (c.changedAfterSealing >= 0)
            WriteAt(disk, layout.lbaSize + static_cast<std::uint64_t>(c.changedAfterSealing), Bytes{0xA5});
        auto found = SecondPartition(disk);
        ASSERT_TRUE(found.has_value()) << found.error();
        EXPECT_EQ(found->partition.first.value, layout.Offset(2) / 512);
        EXPECT_EQ(found->notice, c.primaryFails ? usesBackup + std::to_string(layout.LastLba()) + " is used" : "");
    }
}

// Fewer entries than fill the array's last LBA: the CRC32 covers the stated entries alone, and
// what follows them in that LBA (here an entry that would be refused as outside the disk) is
// no entry of the table.
TEST_F(GptEdges, AnEntryArrayEndingInsideItsLastLbaHoldsOnlyItsStatedEntries) {
    struct Case {
        const Layout* layout;
        std::uint32_t entries;  // both layouts' arrays start LBA-aligned; these end inside an LBA
    } cases[] = {{&D::kGpt4096, 20}, {&D::kGpt4096, 3}, {&D::kGpt512, 3}, {&D::kGpt512, 5}};
    for (const Case& c : cases) {
        const Layout& layout = *c.layout;
        SCOPED_TRACE(std::string(layout.name) + "-byte sectors, " + std::to_string(c.entries) + " entries");
        ASSERT_NE(c.entries * 128 % layout.lbaSize, 0u);
        std::string disk = Copy(layout);
        for (std::uint64_t header : Headers(layout)) {
            Bytes count(4);
            PutLe(count, 0, c.entries, 4);
            WriteAt(disk, header + kEntryCount, count);
            // Past the last entry, in the same LBA: a used entry far past the end of the disk.
            Bytes stray(128, 0x77);
            const std::uint64_t array = Le64At(disk, header + kEntriesLba) * layout.lbaSize;
            WriteAt(disk, array + std::uint64_t{c.entries} * 128, stray);
        }
        Seal(disk, layout);
        auto image = Open(disk);
        auto table = platform::ReadGuidPartitionTable(*image);
        ASSERT_TRUE(table.has_value()) << table.error();
        const auto& read = table.value();
        EXPECT_EQ(read.notice, "");
        EXPECT_EQ(read.entryCount, c.entries);
        ASSERT_EQ(read.used.size(), 2u);
        EXPECT_EQ(read.used[1].firstLba, layout.partitions[1].firstLba);
        auto past = FindPartition(*image, static_cast<int>(c.entries) + 1);
        ASSERT_FALSE(past.has_value());
        EXPECT_EQ(past.error(), "GPT partition " + std::to_string(c.entries + 1) + " does not exist (the table has " +
                                    std::to_string(c.entries) + " entries)");
    }
}

// A hybrid MBR with its protective entry in slot 2, 3 or 4 and FAT entries in the others is
// read as the GPT it protects, as Linux reads it: the partitions are the GPT's, numbered by
// its entries, and the MBR's own slots (here partition 2's area in slot 1) are never taken.
TEST_F(GptEdges, AHybridMbrIsTheGptWhicheverSlotHoldsItsProtectiveEntry) {
    const Layout& layout = D::kGpt512;
    const std::uint64_t kSlots = 446;
    auto slot = [](std::uint8_t type, std::uint64_t first, std::uint64_t count) {
        Bytes s(16, 0);
        s[4] = type;
        PutLe(s, 8, first, 4);
        PutLe(s, 12, count, 4);
        return s;
    };
    for (int protective = 1; protective < 4; ++protective) {
        SCOPED_TRACE("EEh in slot " + std::to_string(protective + 1));
        std::string disk = Copy(layout);
        const Bytes ee = ReadAt(disk, kSlots, 16);
        ASSERT_EQ(ee[4], 0xEE);
        // Slot 1: partition 2's area as FAT16; the next ones after the protective entry: partition
        // 1's area as FAT32 LBA.
        WriteAt(disk, kSlots, slot(0x06, layout.Offset(2) / 512, layout.PartitionBytes(2) / 512));
        for (int i = 1; i < 4; ++i)
            WriteAt(disk, kSlots + 16 * static_cast<std::uint64_t>(i),
                    i == protective ? ee : slot(0x0C, layout.Offset(1) / 512, layout.PartitionBytes(1) / 512));
        for (int number : {1, 2, 0}) {
            SCOPED_TRACE("@" + std::to_string(number));
            auto found = FindPartition(*Open(disk), number);
            ASSERT_TRUE(found.has_value()) << found.error();
            const Partition& p = found->partition;
            const int expected = number == 0 ? 1 : number;
            EXPECT_EQ(p.scheme, platform::PartitionScheme::Gpt);
            EXPECT_EQ(p.number, expected);
            EXPECT_EQ(p.first.value, layout.Offset(expected) / 512);
            EXPECT_EQ(p.sectorCount, layout.PartitionBytes(expected) / 512);
        }
        auto all = platform::FindFatPartitions(*Open(disk));
        ASSERT_TRUE(all.has_value()) << all.error();
        const auto& fat = all->partitions;
        ASSERT_EQ(fat.size(), 2u);
        EXPECT_EQ(fat[0].number, 1);
        EXPECT_EQ(fat[1].number, 2);
        EXPECT_EQ(fat[1].scheme, platform::PartitionScheme::Gpt);
        // No partition 3 or 4 of the MBR's: the GPT's entry 3 is unused.
        auto third = FindPartition(*Open(disk), 3);
        ASSERT_FALSE(third.has_value());
        EXPECT_EQ(third.error(), "GPT partition 3 is empty");
    }
}

}  // namespace
}  // namespace ravelton::testing
