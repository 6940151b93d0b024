// Opening and reading through a 1 GiB file on a sparse 2 GiB FAT32 image with 4 KB clusters,
// made by mkfs.fat and mcopy of a sparse host file. The open checks the whole chain; the
// figures are the time and the FAT sectors read, for the open and for the read through, beside
// mcopy copying the same file to /dev/null (best of three each, the image in the page cache).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/attach_disk.h"
#include "platform/storage/fat_volume.h"
#include "platform/storage/image_file.h"

using namespace ravelton;
using platform::BlockDevice;
using platform::DiskError;
using platform::SectorNumber;

namespace {

constexpr std::uint64_t kFileBytes = std::uint64_t{1} << 30;
constexpr std::size_t kChunk = 32768;  // one DOS read call

// Counts the reads that land in the FAT region and the rest.
class CountingDevice final : public BlockDevice {
public:
    CountingDevice(BlockDevice& inner, std::uint64_t fatFirst, std::uint64_t fatEnd)
        : inner_(inner), fatFirst_(fatFirst), fatEnd_(fatEnd) {}
    std::uint32_t SectorSize() const override { return inner_.SectorSize(); }
    std::uint64_t SectorCount() const override { return inner_.SectorCount(); }
    bool ReadOnly() const override { return inner_.ReadOnly(); }
    platform::Expected<void, DiskError> Read(SectorNumber first, std::span<std::uint8_t> into) override {
        ++(first.value >= fatFirst_ && first.value < fatEnd_ ? fatReads : otherReads);
        return inner_.Read(first, into);
    }
    platform::Expected<void, DiskError> Write(SectorNumber first, std::span<const std::uint8_t> bytes) override {
        return inner_.Write(first, bytes);
    }
    std::uint64_t fatReads = 0, otherReads = 0;

private:
    BlockDevice& inner_;
    std::uint64_t fatFirst_, fatEnd_;
};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    std::string dir = (std::filesystem::temp_directory_path() / "ravelton-fat-file-bench").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string image = dir + "/fat32-2g.img", host = dir + "/big.bin";
    std::string make = "mkfs.fat -C -F 32 -s 8 '" + image + "' 2097152 >/dev/null && truncate -s " + std::to_string(kFileBytes) +
                       " '" + host + "' && mcopy -i '" + image + "' '" + host + "' ::BIG.BIN";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "mkfs.fat or mcopy could not make the image in %s\n", dir.c_str());
        return 1;
    }
    std::filesystem::remove(host);

    auto opened = platform::ImageFile::Open(image, true);
    if (auto* reason = (opened ? nullptr : &opened.error())) {
        std::fprintf(stderr, "%s\n", reason->c_str());
        return 1;
    }
    auto attached = platform::AttachVolume(std::move(opened.value()), 0);
    if (auto* reason = (attached ? nullptr : &attached.error())) {
        std::fprintf(stderr, "%s\n", reason->c_str());
        return 1;
    }
    platform::DiskDrive& drive = attached.value();
    const platform::FatGeometry& g = *drive.fat;
    CountingDevice device(*drive.device, g.FatSector(0), g.FatSector(g.fatCount));
    platform::FatVolume volume(device, g, [] { return platform::DosStamp{}; });

    std::string mcopy = "mcopy -n -i '" + image + "' ::BIG.BIN /dev/null";
    double mcopyMs = 1e30, openMs = 1e30, readMs = 1e30;
    std::uint64_t openFat = 0, openOther = 0, total = 0, calls = 0;
    unsigned nonZero = 0;
    std::vector<std::uint8_t> chunk(kChunk);
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(mcopy.c_str()) != 0) {
            std::fprintf(stderr, "%s failed\n", mcopy.c_str());
            return 1;
        }
        mcopyMs = std::min(mcopyMs, Since(start));

        device.fatReads = device.otherReads = 0;
        start = std::chrono::steady_clock::now();
        auto file = volume.Open({"BIG.BIN"}, platform::OpenMode::Read);
        openMs = std::min(openMs, Since(start));
        if (auto* error = (file ? nullptr : &file.error())) {
            std::fprintf(stderr, "open failed: DOS error %d\n", static_cast<int>(*error));
            return 1;
        }
        openFat = device.fatReads, openOther = device.otherReads;

        device.fatReads = device.otherReads = 0;
        total = calls = 0;
        start = std::chrono::steady_clock::now();
        while (true) {
            auto read = file.value()->Read(chunk);
            if (auto* error = (read ? nullptr : &read.error())) {
                std::fprintf(stderr, "read failed at %llu: DOS error %d\n", static_cast<unsigned long long>(total),
                             static_cast<int>(*error));
                return 1;
            }
            std::uint16_t got = read.value();
            if (got == 0) break;
            for (std::size_t i = 0; i < got; i += 512) nonZero |= chunk[i];
            total += got;
            ++calls;
        }
        readMs = std::min(readMs, Since(start));
    }
    std::filesystem::remove_all(dir);

    std::printf("1 GiB file, FAT32, %u-byte clusters, %u clusters in the chain:\n", g.sectorsPerCluster * g.bytesPerSector,
                static_cast<unsigned>(kFileBytes / (g.sectorsPerCluster * g.bytesPerSector)));
    std::printf("  open:          %9.1f ms, %8llu FAT sector reads, %llu other\n", openMs,
                static_cast<unsigned long long>(openFat), static_cast<unsigned long long>(openOther));
    std::printf("  read through:  %9.1f ms, %8llu FAT sector reads, %llu other (%llu calls of %zu bytes)\n", readMs,
                static_cast<unsigned long long>(device.fatReads), static_cast<unsigned long long>(device.otherReads),
                static_cast<unsigned long long>(calls), kChunk);
    std::printf("  mcopy:         %9.1f ms; open and read through %.2f times mcopy's time\n", mcopyMs,
                (openMs + readMs) / mcopyMs);
    if (total != kFileBytes || nonZero) {
        std::fprintf(stderr, "read %llu bytes, %s\n", static_cast<unsigned long long>(total), nonZero ? "not all zero" : "");
        return 2;
    }
    return 0;
}
