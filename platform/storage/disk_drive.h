#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/storage/block_device.h"
#include "platform/storage/boot_sector.h"
#include "platform/storage/partition_table.h"

namespace ravelton::platform {

class ImageFile;

// The sectors behind a drive letter, as the absolute disk services use them, and what its
// boot sector said when the drive was attached.
struct DiskDrive {
    std::unique_ptr<BlockDevice> device;
    // The checked layout, or nullopt with the reason: the sectors are still served, but the
    // file services do not treat the volume as FAT.
    std::optional<FatGeometry> fat;
    std::string notFatReason;
    // The partition of the disk the drive was taken from, if it was.
    std::optional<Partition> partition;
    // Worth telling the user, though the drive attached: a GPT read from its backup header.
    std::string notice;
    // The image file under device, so that a journal and a lock can be bound to a drive
    // attached before them; nullptr for a drive without a medium.
    ImageFile* image = nullptr;
};

}  // namespace ravelton::platform
