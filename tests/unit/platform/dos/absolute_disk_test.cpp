// INT 25h/26h and INT 21h AX=4408h on image, partition, empty and host-directory drives,
// checked against the image bytes and fsck.fat.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/storage/attach_disk.h"
#include "tests/fixtures/disk_images.h"

namespace ravelton::testing {
namespace {

using platform::FarPointer;
using platform::Machine;
using platform::Registers;

// Offsets in the machine's data segment. The guarded range is 6000h bytes with the 10-byte packet
// at 3F00h and the buffer at 4000h inside it, so a transfer that starts too early or runs on too
// long hits a guard byte. The buffer has room for 5000h bytes, 40 sectors of 512, before the range
// ends; a longer run would need a higher kGuardTo.
constexpr std::uint16_t kBuffer = 0x4000, kPacket = 0x3F00, kGuardFrom = 0x3000, kGuardTo = 0x9000;
constexpr std::uint8_t kGuard = 0xA5;

// What a call left in the carry flag and AX. Sectors::Call fills it by position, so the order of
// the members matters.
struct Outcome {
    bool carry;
    std::uint8_t ah, al;
};

// Issues INT 25h and 26h as a DOS program would, with buffer, packet and stack in the machine's
// data segment. A test puts data in with Fill, makes a Classic or Large call, then looks at Buffer
// and GuardsKept.
class Sectors {
public:
    explicit Sectors(Machine& pc) : pc_(pc), ds_(pc.Image().dataSegment) { ResetGuards(); }
    // This covers the buffer and the packet as well, so a test that writes must call it before
    // Fill, or its data is lost.
    void ResetGuards() { pc_.Mem().Fill(Linear(kGuardFrom), kGuardTo - kGuardFrom, kGuard); }
    std::uint32_t Linear(std::uint16_t offset) const { return FarPointer{ds_, offset}.Linear(); }

    // The classic form: CX sectors from DX, DS:BX the buffer.
    Outcome Classic(std::uint8_t number, char drive, std::uint16_t first, std::uint16_t count, FarPointer buffer = {}) {
        Registers r = Base(drive);
        r.cx = count;
        r.dx = first;
        // Segment 0 stands for "no buffer given", so a buffer in segment 0 cannot be asked for
        // through this method.
        if (buffer.segment == 0) buffer = {ds_, kBuffer};
        r.ds = buffer.segment;
        r.bx = buffer.offset;
        return Call(number, r);
    }
    // The large form: CX = FFFFh, DS:BX the request packet.
    Outcome Large(std::uint8_t number, char drive, std::uint32_t first, std::uint16_t count) {
        Registers r = Base(drive);
        r.cx = 0xFFFF;
        r.ds = ds_;
        r.bx = kPacket;
        platform::Memory& mem = pc_.Mem();
        // The packet is a 32-bit first sector, a 16-bit count, then the buffer's offset and
        // segment: 4 + 2 + 2 + 2 = 10 bytes, the same 10 that GuardsKept leaves out of its check.
        mem.Write32(Linear(kPacket), first);
        mem.Write16(Linear(kPacket + 4), count);
        mem.Write16(Linear(kPacket + 6), kBuffer);
        mem.Write16(Linear(kPacket + 8), ds_);
        return Call(number, r);
    }
    // Copies the first `bytes` bytes out of the machine's memory. They are whatever lies there, so
    // after a refused call this returns old contents.
    Bytes Buffer(std::size_t bytes) const {
        Bytes out(bytes);
        for (std::size_t i = 0; i < bytes; ++i) out[i] = pc_.Mem().Read8(Linear(static_cast<std::uint16_t>(kBuffer + i)));
        return out;
    }
    void Fill(const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            pc_.Mem().Write8(Linear(static_cast<std::uint16_t>(kBuffer + i)), bytes[i]);
    }
    // Every guard byte outside the buffer's first `bytes` is as it was.
    bool GuardsKept(std::size_t bytes) const {
        // With `bytes` 0 no part of the buffer is exempt: it must then hold guard values too,
        // which is how the failure test shows that a refused read stored nothing.
        for (std::uint32_t at = kGuardFrom; at < kGuardTo; ++at) {
            bool inBuffer = at >= kBuffer && at < kBuffer + bytes;
            bool inPacket = at >= kPacket && at < kPacket + 10;
            if (!inBuffer && !inPacket && pc_.Mem().Read8(Linear(static_cast<std::uint16_t>(at))) != kGuard) return false;
        }
        return true;
    }
    // All registers after the latest call, for checks that need more than Outcome, such as where
    // SP ended up.
    Registers last;

private:
    // Drive A is 0 in AL. The stack starts at FF00h, well above kGuardTo, so what the interrupt
    // pushes there does not look like a damaged guard. The flags are left at their defaults, which
    // the first test relies on.
    Registers Base(char drive) const {
        Registers r;
        r.setAl(static_cast<std::uint8_t>(drive - 'A'));
        r.ss = ds_;
        r.sp = 0xFF00;
        return r;
    }
    Outcome Call(std::uint8_t number, Registers r) {
        // The interrupt changes the registers in place; `r` is this method's own copy, so the
        // results are kept in `last` and in the returned Outcome.
        pc_.Interrupt(number, r);
        last = r;
        return {r.carry(), r.ah(), r.al()};
    }
    Machine& pc_;
    std::uint16_t ds_;
};

// Each byte is 7 more than the one before, modulo 256: seed 1 gives 1, 8, 15 and so on. The run
// repeats after 256 bytes, so the two halves of a 512-byte sector are equal; PatternByte is for
// tests where that would hide a mistake.
Bytes Pattern(std::size_t bytes, std::uint8_t seed) {
    Bytes out(bytes);
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(seed + i * 7);
    return out;
}

// Bytes of the file outside [from, to) are those of `before`.
::testing::AssertionResult OnlyChanged(const Bytes& before, const Bytes& after, std::size_t from, std::size_t to) {
    // The sizes are compared first because the loop indexes both images by the length of `before`.
    if (before.size() != after.size()) return ::testing::AssertionFailure() << "the image changed size";
    for (std::size_t i = 0; i < before.size(); ++i)
        if ((i < from || i >= to) && before[i] != after[i])
            return ::testing::AssertionFailure() << "byte " << i << " outside the written sectors changed";
    return ::testing::AssertionSuccess();
}

// The image is byte for byte the expected one; the first difference is named.
::testing::AssertionResult SameBytes(const Bytes& expected, const Bytes& actual) {
    if (expected.size() != actual.size()) return ::testing::AssertionFailure() << "the image changed size";
    // This form of std::mismatch takes no end for the second range, so it depends on the size
    // check above.
    auto [e, a] = std::mismatch(expected.begin(), expected.end(), actual.begin());
    if (e == expected.end()) return ::testing::AssertionSuccess();
    // The bytes are widened to int so that they print as numbers and not as characters.
    return ::testing::AssertionFailure() << "byte " << (e - expected.begin()) << " is " << int{*a} << ", not " << int{*e};
}

class AbsoluteDisk : public ::testing::Test {
protected:
    // A FAT16 volume of exactly `sectors` sectors, its total-sectors field included, whose last
    // sector holds a pattern of its own.
    std::string FatOfSectors(const std::string& name, std::uint32_t sectors) {
        std::string path = dir.Path(name);
        { std::ofstream create(path, std::ios::binary); }
        // resize_file needs a file that exists, hence the empty one made just before. Growing it
        // fills it with zeros.
        std::filesystem::resize_file(path, std::uint64_t{sectors} * 512);
        // A geometry that divides the size, so that mkfs.fat does not round it down to whole tracks.
        std::string command = "mkfs.fat --invariant -i 1995C0DE -F 16 -g 1/1 " + Quoted(path) + " >/dev/null";
        EXPECT_TRUE(Shell(command)) << command;
        Bytes boot = ReadAt(path, 0, 512);
        // The boot sector has a 16-bit total at byte 19 and a 32-bit one at byte 32, used when the
        // first is 0. For 10000h sectors the word is 0 and bytes 32 to 35 are 0, 0, 1, 0, which
        // gives 65536. Byte 35 is made unsigned before its shift, as a shift by 24 could overflow
        // an int.
        std::uint32_t total = boot[19] | boot[20] << 8;
        if (total == 0) total = boot[32] | boot[33] << 8 | boot[34] << 16 | std::uint32_t{boot[35]} << 24;
        EXPECT_EQ(total, sectors) << "the volume's own size";
        // Done after mkfs.fat has laid out the volume. A last sector of zeros would not tell a
        // correct read from one of some other empty sector.
        WriteAt(path, std::uint64_t{sectors - 1} * 512, Pattern(512, 0x5A));
        return path;
    }
    // Holds the images of one test; GoogleTest builds a new fixture for each test, so none sees
    // another's files.
    ImageDirectory dir;
};

TEST_F(AbsoluteDisk, ReadsTheSectorsTheImageHolds) {
    std::string floppy = dir.MakeFloppy("a.img");
    std::string fat16 = dir.MakeFat("c.img", 16384, "-F 16");
    std::string fat32 = dir.MakeFat("d.img", 65536, "-F 32 -s 1");
    std::string disk = dir.MakePartitionedDisk("disk.img");
    std::string classicMost = FatOfSectors("g.img", 0xFFFF);  // the most the classic form reaches
    std::string largeOnly = FatOfSectors("h.img", 0x10000);
    auto config = BareConfig();
    config.Drive('A') = ImageDrive(floppy, 0, false, true);
    config.Drive('C') = ImageDrive(fat16);
    config.Drive('D') = ImageDrive(fat32);
    config.Drive('E') = ImageDrive(disk, 5);
    config.Drive('F') = ImageDrive(disk);  // the first FAT partition: 1
    config.Drive('G') = ImageDrive(classicMost);
    config.Drive('H') = ImageDrive(largeOnly);
    TestMachine pc(config);
    Sectors io(*pc);

    // The highest sector listed for a volume is its last one: 16384 KiB is 32768 sectors, so 32767
    // for C, and 65536 KiB is 131072 sectors, so 131071 for D. `classic` picks the call form, and
    // D and H are too large for the classic one.
    struct Case {
        char drive;
        std::string image;
        std::uint64_t imageStart;  // byte offset of the volume in the image
        std::uint32_t sector;
        bool classic;
    } cases[] = {
        {'A', floppy, 0, 0, true},
        {'A', floppy, 0, 19, true},
        {'A', floppy, 0, 2879, true},
        {'A', floppy, 0, 33, false},
        {'C', fat16, 0, 0, false},
        {'C', fat16, 0, 32767, false},
        {'C', fat16, 0, 40, true},
        {'D', fat32, 0, 0, false},
        {'D', fat32, 0, 12345, false},
        {'D', fat32, 0, 131071, false},
        {'E', disk, ImageDirectory::kLogicalStart * 512, 0, false},
        {'E', disk, ImageDirectory::kLogicalStart * 512, 2879, false},
        {'F', disk, ImageDirectory::kPart1Start * 512, 0, false},
        {'F', disk, ImageDirectory::kPart1Start * 512, 32767, false},
        {'G', classicMost, 0, 0, true},
        {'G', classicMost, 0, 65534, true},
        {'H', largeOnly, 0, 65535, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.drive) + ": sector " + std::to_string(c.sector));
        // Clears what the previous case read, so that leftover bytes cannot pass for this case's
        // sector.
        io.ResetGuards();
        Outcome out =
            c.classic ? io.Classic(0x25, c.drive, static_cast<std::uint16_t>(c.sector), 1) : io.Large(0x25, c.drive, c.sector, 1);
        // A refused case is reported and skipped; the buffer would hold only guard bytes, and
        // comparing it would add a second, misleading failure.
        if (out.carry) {
            ADD_FAILURE() << "refused with " << std::hex << int(out.ah) << "/" << int(out.al);
            continue;
        }
        // The sector counts from the start of the volume, so a partition's offset is added to find
        // the same bytes in the image file.
        EXPECT_EQ(io.Buffer(512), ReadAt(c.image, c.imageStart + std::uint64_t{c.sector} * 512, 512));
        EXPECT_TRUE(io.GuardsKept(512));
    }
    // Several sectors at once, and the caller's flags left on its stack.
    Registers before;
    ASSERT_FALSE(io.Classic(0x25, 'A', 18, 3).carry);
    EXPECT_EQ(io.Buffer(3 * 512), ReadAt(floppy, 18 * 512, 3 * 512));
    EXPECT_TRUE(io.GuardsKept(3 * 512));
    // INT 25h and 26h return with the caller's flags still on the stack, and the caller has to
    // drop them. SP therefore ends one word lower, at FEFEh.
    EXPECT_EQ(io.last.sp, 0xFF00 - 2);
    // `before` is a default Registers, and Base never sets the flags, so its value is what the
    // call must have pushed.
    EXPECT_EQ(pc->Mem().Read16(FarPointer{io.last.ss, io.last.sp}.Linear()), before.flags);
}

TEST_F(AbsoluteDisk, WritesReachTheImageAtOnceAndChangeNothingElse) {
    std::string floppy = dir.MakeFloppy("a.img");
    std::string disk = dir.MakePartitionedDisk("disk.img");
    auto config = BareConfig();
    config.Drive('A') = ImageDrive(floppy, 0, false, true);
    config.Drive('C') = ImageDrive(disk, 1);
    TestMachine pc(config);
    Sectors io(*pc);

    // `start` is the byte offset of the volume in the image. The sectors are chosen far into each
    // volume, away from the boot sector, the FATs and the root directory, because fsck.fat must
    // still find the volume consistent at the end.
    struct Case {
        char drive;
        std::string image;
        std::uint64_t start;
        std::uint32_t sector;
        std::uint16_t count;
        bool classic;
    } cases[] = {
        {'A', floppy, 0, 2000, 1, true},
        {'A', floppy, 0, 2877, 3, true},  // up to the last sector
        {'C', disk, ImageDirectory::kPart1Start * 512, 32000, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.drive) + ": sector " + std::to_string(c.sector));
        Bytes before = ReadFile(c.image);
        // The guards come first and the data second, since ResetGuards also overwrites the buffer.
        io.ResetGuards();
        // The seed is the low byte of the sector number, so the rows write different data: 2000
        // gives D0h, 2877 gives 3Dh and 32000 gives 0.
        Bytes data = Pattern(std::size_t{c.count} * 512, static_cast<std::uint8_t>(c.sector));
        io.Fill(data);
        Outcome out = c.classic ? io.Classic(0x26, c.drive, static_cast<std::uint16_t>(c.sector), c.count)
                                : io.Large(0x26, c.drive, c.sector, c.count);
        if (out.carry) {
            ADD_FAILURE() << "refused with " << std::hex << int(out.ah) << "/" << int(out.al);
            continue;
        }
        std::uint64_t from = c.start + std::uint64_t{c.sector} * 512;
        // The file is read while the machine is still running, so data held back until shutdown
        // would fail the comparison here.
        Bytes after = ReadFile(c.image);
        EXPECT_EQ(Bytes(after.begin() + static_cast<std::ptrdiff_t>(from),
                        after.begin() + static_cast<std::ptrdiff_t>(from + data.size())),
                  data);
        EXPECT_TRUE(OnlyChanged(before, after, from, from + data.size()));
        EXPECT_TRUE(io.GuardsKept(data.size()));
    }
    EXPECT_TRUE(FsckClean(floppy));
    std::string part1 = dir.Path("part1.img");
    Bytes whole = ReadFile(disk);
    // fsck.fat expects the volume at byte 0 of its file, so partition 1 is cut out into a file of
    // its own. The stream is a temporary and closes at the end of this statement, before the check
    // opens the file.
    std::ofstream(part1, std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data() + ImageDirectory::kPart1Start * 512),
               ImageDirectory::kPart1Sectors * 512);
    EXPECT_TRUE(FsckClean(part1));
}

TEST_F(AbsoluteDisk, FailuresAnswerWithTheBiosStatusAndTheDosCode) {
    std::string floppy = dir.MakeFloppy("a.img");
    std::string fat32 = dir.MakeFat("d.img", 65536, "-F 32 -s 1");
    std::string locked = dir.MakeFloppy("locked.img");
    std::string largeOnly = FatOfSectors("g.img", 0x10000);
    std::string host = dir.Path("host");
    std::filesystem::create_directory(host);
    auto config = BareConfig();
    config.Drive('A') = ImageDrive(floppy, 0, false, true);
    config.Drive('B') = {platform::DriveConfig::Kind::EmptyRemovable, "", true};
    config.Drive('C') = {platform::DriveConfig::Kind::HostDirectory, host, false};
    config.Drive('D') = ImageDrive(fat32);
    config.Drive('E') = ImageDrive(locked, 0, true);
    config.Drive('G') = ImageDrive(largeOnly);
    TestMachine pc(config);
    Sectors io(*pc);

    // A run that crosses the end is refused whole: 2879 + 2 is 2881, one more than the floppy's
    // 2880 sectors. In the row at 2^32 - 1 with a count of 2, a 32-bit sum would wrap to 1 and
    // seem to fit. The classic form is refused from 65536 sectors up, even for sector 0; the first
    // test shows it still works on 65535.
    struct Case {
        const char* name;
        std::function<Outcome(Sectors&)> call;
        std::uint8_t ah, al;
    } cases[] = {
        {"read past the end", [](Sectors& s) { return s.Classic(0x25, 'A', 2880, 1); }, 0x04, 0x08},
        {"run across the end", [](Sectors& s) { return s.Classic(0x25, 'A', 2879, 2); }, 0x04, 0x08},
        {"write past the end", [](Sectors& s) { return s.Classic(0x26, 'A', 2880, 1); }, 0x04, 0x08},
        {"large form past the end", [](Sectors& s) { return s.Large(0x25, 'D', 131072, 1); }, 0x04, 0x08},
        {"large form at 2^32 - 1", [](Sectors& s) { return s.Large(0x25, 'D', 0xFFFFFFFF, 2); }, 0x04, 0x08},
        {"write on a read-only image", [](Sectors& s) { return s.Classic(0x26, 'E', 100, 1); }, 0x03, 0x00},
        {"read of an empty drive", [](Sectors& s) { return s.Classic(0x25, 'B', 0, 1); }, 0x80, 0x02},
        {"write on an empty drive", [](Sectors& s) { return s.Classic(0x26, 'B', 0, 1); }, 0x80, 0x02},
        {"host directory", [](Sectors& s) { return s.Large(0x25, 'C', 0, 1); }, 0x01, 0x01},
        {"no such drive", [](Sectors& s) { return s.Large(0x25, 'Z', 0, 1); }, 0x01, 0x01},
        {"drive number out of range", [](Sectors& s) { return s.Large(0x25, static_cast<char>('A' + 0x80), 0, 1); }, 0x01, 0x01},
        {"classic form on 131072 sectors", [](Sectors& s) { return s.Classic(0x25, 'D', 0, 1); }, 0x02, 0x07},
        {"classic form on exactly 65536 sectors", [](Sectors& s) { return s.Classic(0x25, 'G', 0, 1); }, 0x02, 0x07},
        {"classic write on exactly 65536 sectors", [](Sectors& s) { return s.Classic(0x26, 'G', 0, 1); }, 0x02, 0x07},
    };
    Bytes floppyBefore = ReadFile(floppy), lockedBefore = ReadFile(locked), largeBefore = ReadFile(largeOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1024 bytes is two sectors, the longest run in the table. With guard values in the
        // buffer, GuardsKept(0) covers it as well.
        io.Fill(Bytes(1024, kGuard));
        Outcome out = c.call(io);
        EXPECT_TRUE(out.carry);
        EXPECT_EQ(out.ah, c.ah);
        EXPECT_EQ(out.al, c.al);
        EXPECT_TRUE(io.GuardsKept(0)) << "a failed transfer changed memory";
    }
    // Compared after all the cases, so that a refused write which still reached the file is
    // caught.
    EXPECT_EQ(ReadFile(floppy), floppyBefore);
    EXPECT_EQ(ReadFile(locked), lockedBefore);
    EXPECT_EQ(ReadFile(largeOnly), largeBefore);
}

TEST_F(AbsoluteDisk, AChangeMadeFromOutsideIsSeenOnTheNextRead) {
    std::string floppy = dir.MakeFloppy("a.img");
    auto config = BareConfig();
    config.Drive('A') = ImageDrive(floppy, 0, false, true);
    TestMachine pc(config);
    Sectors io(*pc);
    // This read comes before the outside change on purpose: if the machine kept sectors from
    // earlier reads, the second read would return the old directory.
    ASSERT_FALSE(io.Classic(0x25, 'A', 19, 1).carry);  // the first root directory sector
    Bytes empty = io.Buffer(512);
    std::string file = dir.Path("hello.txt");
    std::ofstream(file) << "hello";
    // mcopy changes the image file directly while the machine has it attached.
    ASSERT_TRUE(Shell("mcopy -i " + Quoted(floppy) + " " + Quoted(file) + " ::HELLO.TXT"));
    ASSERT_FALSE(io.Classic(0x25, 'A', 19, 1).carry);
    Bytes now = io.Buffer(512);
    EXPECT_NE(now, empty);
    EXPECT_EQ(now, ReadAt(floppy, 19 * 512, 512));
    // A directory entry stores the name as 8 + 3 characters padded with spaces and without the
    // dot: HELLO, three spaces, TXT.
    EXPECT_EQ(std::string(now.begin(), now.begin() + 11), "HELLO   TXT");
    // Made shorter from outside: the sectors that went are not found, the others still read.
    std::filesystem::resize_file(floppy, 10 * 512);
    // The file now holds sectors 0 to 9. Sector 19 gets the same answer as one past the end of the
    // volume, although it was there when the drive was attached, and sector 9 is the last that
    // still reads.
    Outcome gone = io.Classic(0x25, 'A', 19, 1);
    EXPECT_TRUE(gone.carry);
    EXPECT_EQ(gone.ah, 0x04);
    EXPECT_EQ(gone.al, 0x08);
    EXPECT_FALSE(io.Classic(0x25, 'A', 9, 1).carry);
}

TEST_F(AbsoluteDisk, SectorsBeyondFourGibibytesDoNotAlias) {
    // A sparse FAT32 image of 4.5 GiB: sector x and x + 2^23 lie 4 GiB apart.
    std::string big = dir.MakeFat("big.img", 4608 * 1024, "-F 32");
    auto config = BareConfig();
    config.Drive('C') = ImageDrive(big);
    TestMachine pc(config);
    // Disks are numbered from A as 0, so 2 is C. This is an ASSERT because `fat` is dereferenced
    // below.
    ASSERT_TRUE(pc->Disk(2)->fat);
    Sectors io(*pc);
    const std::uint32_t x = static_cast<std::uint32_t>(pc->Disk(2)->fat->firstDataSector) + 4096;
    // 2^23 sectors of 512 bytes are 2^32 bytes. A byte offset cut to 32 bits would be the same for
    // x and y, and the second write would replace the first. Both lie in the data area of a fresh
    // volume, so the patterns leave the file system consistent.
    const std::uint32_t y = x + (1u << 23);
    io.Fill(Pattern(512, 1));
    ASSERT_FALSE(io.Large(0x26, 'C', x, 1).carry);
    io.Fill(Pattern(512, 2));
    ASSERT_FALSE(io.Large(0x26, 'C', y, 1).carry);
    ASSERT_FALSE(io.Large(0x25, 'C', x, 1).carry);
    EXPECT_EQ(io.Buffer(512), Pattern(512, 1));
    // The file is checked as well as the buffer, since a read and a write that were wrong in the
    // same way would agree with each other.
    EXPECT_EQ(ReadAt(big, std::uint64_t{x} * 512, 512), Pattern(512, 1));
    EXPECT_EQ(ReadAt(big, std::uint64_t{y} * 512, 512), Pattern(512, 2));
    ASSERT_FALSE(io.Large(0x25, 'C', static_cast<std::uint32_t>(pc->Disk(2)->device->SectorCount() - 1), 1).carry);
    EXPECT_TRUE(FsckClean(big));
}

// One row of the suite below: the sector size the test expects and the mkfs.fat options that give
// it.
struct LargeSector {
    std::uint32_t size;
    const char* options;
};

// GoogleTest finds this by its name and the argument's type, so it must stay in the same namespace
// as LargeSector. Without it a failure would show the row as raw bytes.
void PrintTo(const LargeSector& row, std::ostream* out) { *out << row.size << "-byte sectors"; }

const LargeSector kLargeSectors[] = {{2048, "-S 2048"}, {4096, "-S 4096 -s 1"}};

// Does not derive from AbsoluteDisk, so the test makes its own ImageDirectory.
class LargeSectors : public ::testing::TestWithParam<LargeSector> {};

// Byte j of sector s of the pattern: no two sectors alike, and no 512 bytes of one alike.
std::uint8_t PatternByte(std::uint64_t s, std::uint64_t j) {
    // s * 8191 + j differs for every byte, as a sector here has at most 4096 bytes; the
    // multiplication and shift then scatter it. Sector 0 begins 0, 187, 119. The arithmetic is
    // 64-bit and unsigned, so overflow simply wraps.
    return static_cast<std::uint8_t>(((s * 8191 + j) * 2654435761u) >> 13);
}

TEST_P(LargeSectors, TheBufferHoldsTheFirst512BytesOfEachSectorAndWritesKeepTheRest) {
    const std::uint32_t size = GetParam().size;
    ImageDirectory dir;
    std::string image = dir.MakeFat("large.img", 8192, GetParam().options);
    // 4096 sectors of 2048 bytes, or 2048 sectors of 4096.
    const std::uint32_t sectors = 8192 * 1024 / size;
    // The second half of a fresh volume is free clusters: every byte of them gets the pattern.
    const std::uint32_t from = sectors / 2;
    Bytes pattern(std::size_t{sectors - from} * size);
    // `k` counts bytes from the start of the second half, so k / size is the sector within it and
    // k % size the byte within that sector.
    for (std::size_t k = 0; k < pattern.size(); ++k) pattern[k] = PatternByte(from + k / size, k % size);
    WriteAt(image, std::uint64_t{from} * size, pattern);
    auto config = BareConfig();
    config.Drive('C') = ImageDrive(image);
    TestMachine pc(config);
    ASSERT_TRUE(pc->Disk(2)->fat) << pc->Disk(2)->notFatReason;
    // On a device with 512-byte sectors the checks below would not exercise the partial sectors
    // they are about.
    ASSERT_EQ(pc->Disk(2)->device->SectorSize(), size);
    Sectors io(*pc);

    struct Run {
        std::uint32_t first;
        std::uint16_t count;
    };
    // A transfer is done in pieces of 64 KiB of host sectors: the longest runs cross one.
    const auto acrossAPiece = static_cast<std::uint16_t>(65536 / size + 1);
    // The count acrossAPiece is 33 for 2048-byte sectors and 17 for 4096-byte ones. The run at 3
    // lies outside the patterned half, and the one at sectors - 1 ends exactly at the end of the
    // volume.
    const Run reads[] = {{3, 1}, {from, 1}, {from + 5, 3}, {from + 10, acrossAPiece}, {sectors - 1, 1}};
    for (const Run& r : reads) {
        SCOPED_TRACE("read of " + std::to_string(r.count) + " at " + std::to_string(r.first));
        io.ResetGuards();
        Outcome out = io.Large(0x25, 'C', r.first, r.count);
        EXPECT_FALSE(out.carry) << std::hex << int(out.ah) << "/" << int(out.al);
        Bytes buffer = io.Buffer(std::size_t{r.count} * 512);
        // The steps differ on the two sides: with 2048-byte sectors, sector i of the run is at i *
        // 512 in the buffer but i * 2048 further on in the image.
        for (std::uint32_t i = 0; i < r.count; ++i)
            EXPECT_TRUE(std::equal(buffer.begin() + i * 512, buffer.begin() + (i + 1) * 512,
                                   ReadAt(image, std::uint64_t{r.first + i} * size, 512).begin()))
                << "sector " << r.first + i << " at byte " << i * 512 << " of the buffer";
        EXPECT_TRUE(io.GuardsKept(buffer.size()));
    }

    const Run writes[] = {{from + 50, 1}, {from + 60, 3}, {from + 70, acrossAPiece}, {sectors - 1, 1}};
    for (const Run& w : writes) {
        SCOPED_TRACE("write of " + std::to_string(w.count) + " at " + std::to_string(w.first));
        // The expected image is the present one with only the first 512 bytes of each written
        // sector replaced. The patterned remainder shows up any write that zeroes or shifts the
        // rest of a sector.
        Bytes expected = ReadFile(image);
        Bytes data = Pattern(std::size_t{w.count} * 512, static_cast<std::uint8_t>(w.first));
        for (std::uint32_t i = 0; i < w.count; ++i)
            std::copy_n(data.begin() + i * 512, 512,
                        expected.begin() + static_cast<std::ptrdiff_t>(std::uint64_t{w.first + i} * size));
        io.ResetGuards();
        io.Fill(data);
        Outcome out = io.Large(0x26, 'C', w.first, w.count);
        EXPECT_FALSE(out.carry) << std::hex << int(out.ah) << "/" << int(out.al);
        EXPECT_TRUE(SameBytes(expected, ReadFile(image)));
        EXPECT_TRUE(io.GuardsKept(data.size()));
        // Empties the buffer, which still holds the data just written; otherwise a read that
        // stored nothing would pass.
        io.Fill(Bytes(data.size(), 0));
        EXPECT_FALSE(io.Large(0x25, 'C', w.first, w.count).carry);
        EXPECT_EQ(io.Buffer(data.size()), data) << "read back";
    }
    EXPECT_TRUE(FsckClean(image));
}

// The sector size becomes the end of the test's name, so two rows of the same size would clash.
INSTANTIATE_TEST_SUITE_P(Sizes, LargeSectors, ::testing::ValuesIn(kLargeSectors),
                         [](const ::testing::TestParamInfo<LargeSector>& info) { return std::to_string(info.param.size); });

TEST_F(AbsoluteDisk, ABufferAtTheTopOfMemoryWrapsInsideItsSegment) {
    std::string floppy = dir.MakeFloppy("a.img");
    auto config = BareConfig();
    config.Drive('A') = ImageDrive(floppy, 0, false, true);
    TestMachine pc(config);
    Sectors io(*pc);
    // Only 256 bytes are left in the segment at FF00h. The second half of the sector must go on at
    // FFFF:0000, and the loop below follows the same 16-bit wrap when it collects the bytes.
    ASSERT_FALSE(io.Classic(0x25, 'A', 0, 1, FarPointer{0xFFFF, 0xFF00}).carry);
    Bytes seen(512);
    for (std::uint32_t i = 0; i < 512; ++i)
        seen[i] = pc->Mem().Read8(FarPointer{0xFFFF, static_cast<std::uint16_t>(0xFF00 + i)}.Linear());
    EXPECT_EQ(seen, ReadAt(floppy, 0, 512));
}

TEST_F(AbsoluteDisk, AVolumeThatIsNotFatStillServesItsSectors) {
    std::string blank = dir.Path("blank.img");
    { std::ofstream create(blank, std::ios::binary); }
    // 100 KiB is 200 sectors of 512 bytes, so 199 is the last that reads and 200 is refused.
    std::filesystem::resize_file(blank, 100 * 1024);
    std::string bad = dir.MakeFloppy("bad.img");
    // Only this field is spoiled. The drive still attaches, with the reason kept in notFatReason,
    // and its sectors are served as 512 bytes each.
    WriteAt(bad, 11, Bytes{0, 0});  // bytes per sector 0
    auto config = BareConfig();
    config.Drive('C') = ImageDrive(blank);
    config.Drive('D') = ImageDrive(bad);
    TestMachine pc(config);
    EXPECT_FALSE(pc->Disk(2)->fat);
    EXPECT_FALSE(pc->Disk(3)->fat);
    EXPECT_NE(pc->Disk(3)->notFatReason.find("bytes per sector 0"), std::string::npos);
    Sectors io(*pc);
    ASSERT_FALSE(io.Large(0x25, 'C', 199, 1).carry);
    EXPECT_EQ(io.Buffer(512), Bytes(512, 0));
    EXPECT_TRUE(io.Large(0x25, 'C', 200, 1).carry);
    ASSERT_FALSE(io.Large(0x25, 'D', 0, 1).carry);
    EXPECT_EQ(io.Buffer(512), ReadAt(bad, 0, 512));
}

TEST_F(AbsoluteDisk, RemovableMediaQueryTellsEachKindOfDrive) {
    std::string floppy = dir.MakeFloppy("a.img");
    auto config = BareConfig();
    config.Drive('A') = ImageDrive(floppy, 0, false, true);
    config.Drive('B') = {platform::DriveConfig::Kind::EmptyRemovable, "", true};
    // The same image as A, attached as fixed: the answer for C must follow the drive's
    // configuration, not the size or contents of the image.
    config.Drive('C') = ImageDrive(floppy, 0, true, false);
    config.Drive('D') = {platform::DriveConfig::Kind::HostDirectory, dir.Path(""), false};
    config.startDrive = 'C';
    TestMachine pc(config);
    // BL counts drives from 1 for A. AX is 0 for removable and 1 for fixed; with carry set it is
    // an error code, 1 for the host directory and 0Fh where there is no such drive. 27 is the
    // first number past Z.
    struct Case {
        std::uint8_t bl;
        bool carry;
        std::uint16_t ax;
    } cases[] = {
        {1, false, 0},   {2, false, 0},   {3, false, 1},    {0, false, 1},  // 0: the default drive, C:
        {4, true, 0x01}, {5, true, 0x0F}, {27, true, 0x0F}, {255, true, 0x0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("BL = " + std::to_string(c.bl));
        Registers r;
        r.ax = 0x4408;
        r.setBl(c.bl);
        pc->Interrupt(0x21, r);
        EXPECT_EQ(r.carry(), c.carry);
        EXPECT_EQ(r.ax, c.ax);
    }
}

TEST_F(AbsoluteDisk, ImageAndEmptyDrivesCanBeTheDefaultDrive) {
    auto config = BareConfig();
    config.Drive('B') = {platform::DriveConfig::Kind::EmptyRemovable, "", true};
    config.Drive('E') = ImageDrive(dir.MakeFloppy("e.img"));
    TestMachine pc(config);
    // Both calls count drives from 0, unlike the query above: 1 is B and 4 is E.
    for (std::uint8_t drive : {1, 4}) {
        Registers select;
        select.setAh(0x0E);
        select.setDl(drive);
        pc->Interrupt(0x21, select);
        // A fresh set of registers, so that AL can only hold the drive if the call put it there.
        Registers current;
        current.setAh(0x19);
        pc->Interrupt(0x21, current);
        EXPECT_EQ(current.al(), drive);
    }
}

TEST_F(AbsoluteDisk, AnImageTheUserMayNotWriteNamesTheWayOut) {
    std::string floppy = dir.MakeFloppy("a.img");
    std::filesystem::permissions(
        floppy, std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    // 0 when the refusal names the way out and the read-only drive attaches.
    auto check = [&floppy] {
        // Each way to fail has its own number, which the message at the EXPECT_EQ below explains.
        // The last step shows that the advice in the error text works: the same file attaches once
        // it is asked for read-only.
        auto attached = platform::AttachDisk('A', ImageDrive(floppy));
        if (attached.has_value()) return 1;
        const std::string& why = attached.error();
        if (why.find("permission denied opening") == std::string::npos || why.find("add ,ro") == std::string::npos) return 2;
        return platform::AttachDisk('A', ImageDrive(floppy, 0, true)).has_value() ? 0 : 3;
    };
    // Root may write anything: as root the check runs as an ordinary user, who must reach the file.
    std::filesystem::permissions(std::filesystem::path(floppy).parent_path(), std::filesystem::perms::all);
    EXPECT_EQ(AsOrdinaryUser(check), 0) << "1: attached for writing, 2: the message, 3: read-only refused, 9: no user";
}

TEST_F(AbsoluteDisk, ADriveThatCannotBeAttachedStopsTheMachineBeingBuilt) {
    std::string disk = dir.MakePartitionedDisk("disk.img");
    // The partition rows cover three different refusals: an unused entry, the extended partition,
    // which only contains others, and a number past the last logical one.
    struct Case {
        platform::DriveConfig drive;
        const char* reason;
    } cases[] = {
        {ImageDrive(dir.Path("missing.img")), "No such file"},
        {ImageDrive(disk, 3), "partition 3 is empty"},
        {ImageDrive(disk, 2), "partition 2 is an extended partition"},
        {ImageDrive(disk, 6), "partition 6 does not exist"},
        {{platform::DriveConfig::Kind::HostDirectory, dir.Path("gone"), false}, "cannot open directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        auto config = BareConfig();
        config.Drive('E') = c.drive;
        platform::HeadlessFrontend frontend({});
        platform::Trace trace;
        auto built = Machine::Create(config, frontend, trace);
        // An ASSERT, because error() may be read only when there is no machine. A row that does
        // attach therefore ends the test, and the rows after it do not run.
        ASSERT_FALSE(built.has_value());
        const std::string& error = built.error();
        EXPECT_NE(error.find("drive E:"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace ravelton::testing
