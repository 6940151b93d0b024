#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/storage/block_device.h"
#include "platform/storage/boot_sector.h"
#include "platform/storage/dos_error.h"
#include "platform/storage/file_system.h"

namespace ravelton::platform {

// Where a 32-byte directory entry lies: a volume sector and the byte offset in it.
struct SlotPlace {
    std::uint64_t sector = 0;
    std::uint32_t offset = 0;
};

// One live directory entry as stored on the volume.
struct StoredEntry {
    DirEntry dos;
    std::array<std::uint8_t, 11> rawName{};  // to tell, before a write, that the slot still holds it
    std::uint32_t firstCluster = 0;          // FAT32 adds the high word
    SlotPlace place;
};

// The field offsets of a directory entry.
namespace slot {
inline constexpr std::size_t kSize = 32, kAttributes = 11, kClusterHigh = 20, kTime = 22, kDate = 24, kCluster = 26,
                             kFileSize = 28;
inline constexpr std::uint8_t kEnd = 0x00, kDeleted = 0xE5, kStoredE5 = 0x05, kLongName = 0x0F;
}  // namespace slot

enum class SlotKind { End, Skipped, Entry };

// A subdirectory's entries for itself and its parent, which every walk of the tree passes over.
inline bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// Reads one slot: the end of the directory (first byte 00h), a slot to pass over (deleted, a
// long-name piece), or an entry, decoded into `entry` (place left as it was).
SlotKind DecodeSlot(std::span<const std::uint8_t> bytes, FatType type, StoredEntry& entry);

// No directory holds more slots than this (DOS numbers them in 16 bits); a longer one is damage.
inline constexpr std::uint32_t kMaxDirectorySlots = 65536;

// Hands every live entry of a directory to `visit` in stored order, up to the 00h end; false
// from visit stops. `cluster` is the directory's first cluster, 0 the root (the fixed region on
// FAT12/16, the root chain on FAT32). A broken or looping chain, or a failed read, is an error.
Expected<void, DosError> ScanDirectory(BlockDevice& device, const FatGeometry& g, std::uint32_t cluster,
                                       const std::function<bool(const StoredEntry&)>& visit);

}  // namespace ravelton::platform
