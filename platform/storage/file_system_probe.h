#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ravelton::platform {

// What libblkid recognises in a run of a host file's bytes: "vfat" with its version "FAT16",
// "exfat", "ntfs", "ext4" and so on, and the volume label it finds. Labels are as stored.
struct ProbedFileSystem {
    std::string type;
    std::string version;
    std::string label;
};

// Nothing when the bytes hold no file system libblkid knows, or the file cannot be read.
std::optional<ProbedFileSystem> ProbeFileSystem(const std::string& path, std::uint64_t offset, std::uint64_t bytes);

}  // namespace ravelton::platform
