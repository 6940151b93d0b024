#pragma once
// Disk images for the storage tests, made by the real tools (mkfs.fat, mcopy) in a temporary
// directory, and small helpers to read, patch and check them.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "platform/storage/block_device.h"

namespace ravelton::testing {

using Bytes = std::vector<std::uint8_t>;

class ImageDirectory {
public:
    ImageDirectory();
    ~ImageDirectory();
    std::string Path(const std::string& name) const { return directory_ + "/" + name; }

    // mkfs.fat -C with a fixed volume id and no time-based values; `options` as for mkfs.fat.
    std::string MakeFat(const std::string& name, std::uint32_t kilobytes, const std::string& options);
    // mkfs.fat on an image of exactly `sectors` 512-byte sectors, without aligning the data
    // area, so that the cluster count follows from the size and the options alone.
    std::string MakeFatSectors(const std::string& name, std::uint64_t sectors, const std::string& options);
    // A 1.44 MB FAT12 floppy.
    std::string MakeFloppy(const std::string& name) { return MakeFat(name, 1440, "-F 12"); }
    // A disk of `sectors` sectors: partition 1 a FAT16 volume at sector 2048, partition 2 an
    // extended partition holding logical partition 5, a FAT12 floppy. Sets where they start.
    std::string MakePartitionedDisk(const std::string& name);
    static constexpr std::uint64_t kPart1Start = 2048, kPart1Sectors = 32768;
    static constexpr std::uint64_t kExtendedStart = kPart1Start + kPart1Sectors, kExtendedSectors = 4096;
    static constexpr std::uint64_t kLogicalStart = kExtendedStart + 63, kLogicalSectors = 2880;
    static constexpr std::uint64_t kDiskSectors = kExtendedStart + kExtendedSectors;

    // A disk whose one MBR slot is an extended container of type `containerType`, at sector
    // 2048, holding the logical partitions 5, 6 and 7 along a chain of links of type
    // `linkType`. Each is a FAT12 volume of its own (the volume alone beside the disk, as
    // name + ".p5" and so on) labelled LOGICALn with a file VOL.TXT reading VolumeText(n). Each
    // extended boot record places its partition at another distance from itself, and the last
    // partition ends where the container and the disk end.
    std::string MakeLogicalChainDisk(const std::string& name, std::uint8_t containerType, std::uint8_t linkType);
    struct Logical {
        int number;
        std::uint64_t ebr, first, count;  // disk sectors
    };
    static constexpr std::uint64_t kChainStart = 2048;
    static constexpr Logical kChain[] = {
        {5, kChainStart, kChainStart + 63, 800},
        {6, kChainStart + 1000, kChainStart + 1100, 1200},
        {7, kChainStart + 2400, kChainStart + 2401, 1440},
    };
    static constexpr std::uint64_t kChainDiskSectors = kChainStart + 2401 + 1440;
    static std::string VolumeText(int number) { return "the volume of logical partition " + std::to_string(number) + "\r\n"; }

    // A GPT disk of two FAT partitions, each labelled and holding VOL.TXT reading
    // GptVolumeText(n), with the entries 3 and on unused. Tables of 512-byte sectors are written
    // by sfdisk; those of 4096-byte sectors by fdisk -b 4096 (this sfdisk cannot), with fixed
    // GUIDs both, so every run makes the same bytes.
    struct GptPartitionLayout {
        int number;
        std::uint64_t firstLba, lbaCount;
        const char* name;
        const char* typeGuid;
        const char* label;
        const char* fatOptions;
    };
    struct GptLayout {
        const char* name;
        std::uint32_t lbaSize;
        std::uint64_t lbaCount;
        GptPartitionLayout partitions[2];
        std::uint64_t Bytes() const { return lbaCount * lbaSize; }
        std::uint64_t LastLba() const { return lbaCount - 1; }
        std::uint64_t Offset(int number) const { return partitions[number - 1].firstLba * lbaSize; }
        std::uint64_t PartitionBytes(int number) const { return partitions[number - 1].lbaCount * lbaSize; }
    };
    static constexpr const char* kEspType = "C12A7328-F81F-11D2-BA4B-00A0C93EC93B";
    static constexpr const char* kBasicDataType = "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7";
    static constexpr GptLayout kGpt512{"512",
                                       512,
                                       81920,
                                       {{1, 2048, 16384, "EFI system", kEspType, "EFISYS", "-F 12"},
                                        {2, 20480, 32768, "Basic data", kBasicDataType, "GPTDATA", "-F 16"}}};
    static constexpr GptLayout kGpt4096{"4096",
                                        4096,
                                        8192,
                                        {{1, 256, 2048, "EFI system", kEspType, "EFISYS4K", "-F 12 -S 4096"},
                                         {2, 2304, 4096, "Basic data", kBasicDataType, "GPTDATA4K", "-F 12 -S 4096"}}};
    std::string MakeGptDisk(const std::string& name, const GptLayout& layout);
    static std::string GptVolumeText(int number) { return "the volume of GPT partition " + std::to_string(number) + "\r\n"; }

private:
    std::string directory_;
};

// "image@@offset", the form in which mtools reach a volume inside a disk image.
std::string AtOffset(const std::string& image, std::uint64_t offset);

// After a test changed a GPT header or its entry array: the CRC32 of the array the header at
// `lba` names (as far as it can be read) and then of the header itself, written again.
void SealGptHeader(platform::BlockDevice& disk, std::uint32_t lbaSize, std::uint64_t lba);
void SealGptHeader(const std::string& image, std::uint32_t lbaSize, std::uint64_t lba);

// Runs a shell command; true when it exits with 0.
bool Shell(const std::string& command);
std::string Quoted(const std::string& path);
bool FsckClean(const std::string& image);
// Labels the image's volume with mlabel, which stamps the label's entry with the moment it runs:
// that moment is fixed at kLabelDate, kLabelTime (1994-03-15 13:45:22).
bool Label(const std::string& image, const std::string& label);
inline constexpr std::uint16_t kLabelDate = (14 << 9) | (3 << 5) | 15, kLabelTime = (13 << 11) | (45 << 5) | 11;
// What fsck.fat -v counts on a volume: the layout a test holds the code's against.
struct FsckLayout {
    std::uint64_t clusters = 0;
    int entryBits = 0;
    std::uint32_t clusterBytes = 0;
};
FsckLayout FsckVerbose(const std::string& image);
// A command's standard output, or nothing when it fails.
std::optional<std::string> ShellOutput(const std::string& command);
// Runs `body` in a child process (a fork of this one) and returns what it returned, or nothing
// when the child did not end normally: for what a test must not do to its own process (give
// up root, enter namespaces).
std::optional<std::string> InChild(const std::function<std::string()>& body);
// Runs `check` as an ordinary user: in this process when the tests do not run as root, else in a
// child that has given root up. Returns what `check` returned, 9 when root could not be given up,
// -1 when the child did not report.
int AsOrdinaryUser(const std::function<int()>& check);
// A file of the image as mtype gives it; `dosName` with \ or /.
Bytes Mtype(const std::string& image, const std::string& dosName);

Bytes ReadFile(const std::string& path);
Bytes ReadAt(const std::string& path, std::uint64_t offset, std::size_t count);
void WriteAt(const std::string& path, std::uint64_t offset, const Bytes& bytes);
// "::/DOCS/FRAG.BIN <5-9><20-30>" as mshowfat prints a chain: its clusters in order.
std::vector<std::uint32_t> MshowfatClusters(const std::string& image, const std::string& name);
// mcopy on FAT32 allocates after the FSInfo's last allocated cluster: forgotten, it fills the
// first hole, as it does on FAT12/16. Nothing on FAT12/16.
void ForgetNextFree(const std::string& image);
// Creates (or replaces) the file with exactly these bytes.
void WriteFile(const std::string& path, const Bytes& bytes);
void PutLe(Bytes& bytes, std::size_t at, std::uint64_t value, int width);

// A 512-byte-sector disk held in memory, sparse (sectors never written read as zeros), for
// tests that mutate many images quickly.
class MemoryDisk final : public platform::BlockDevice {
public:
    explicit MemoryDisk(std::uint64_t sectors) : count_(sectors) {}
    // The sectors of an image file that hold anything but zeros.
    static MemoryDisk FromImage(const std::string& path);
    std::uint32_t SectorSize() const override { return 512; }
    std::uint64_t SectorCount() const override { return count_; }
    bool ReadOnly() const override { return false; }
    std::optional<platform::DiskError> Read(platform::SectorNumber first, std::span<std::uint8_t> into) override;
    std::optional<platform::DiskError> Write(platform::SectorNumber first, std::span<const std::uint8_t> bytes) override;
    // Byte `offset` of the disk, made present for a test to change.
    std::uint8_t& At(std::uint64_t offset) { return sectors_[offset / 512][offset % 512]; }
    void Put(std::uint64_t offset, std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i) At(offset + static_cast<std::uint64_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
    }
    // The sectors that are present, in order.
    std::vector<std::uint64_t> Present() const;

private:
    std::uint64_t count_;
    std::map<std::uint64_t, std::array<std::uint8_t, 512>> sectors_;
};

// A machine on the headless front-end for calling services directly.
class TestMachine {
public:
    explicit TestMachine(const platform::MachineConfig& config);
    platform::Machine& operator*() { return *machine_; }
    platform::Machine* operator->() { return machine_.get(); }

private:
    platform::HeadlessFrontend frontend_;
    platform::Trace trace_;
    std::unique_ptr<platform::Machine> machine_;
};

// A machine configuration with only the drives a test gives it.
platform::MachineConfig BareConfig();
platform::DriveConfig ImageDrive(const std::string& path, int partition = 0, bool readOnly = false,
                                 bool removable = false);

}  // namespace ravelton::testing
