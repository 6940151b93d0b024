#pragma once
#include <memory>

#include "platform/storage/block_device.h"

namespace ravelton::platform {

// A run of a parent device's sectors seen as a device of its own: a partition of a disk, or a
// volume whose sectors are larger than the disk's (each made of whole parent sectors).
class SectorWindow final : public BlockDevice {
public:
    // sectorSize is a multiple of the parent's; parentCount parent sectors from parentFirst.
    SectorWindow(std::unique_ptr<BlockDevice> parent, SectorNumber parentFirst, std::uint64_t parentCount,
                 std::uint32_t sectorSize);

    std::uint32_t SectorSize() const override { return sectorSize_; }
    std::uint64_t SectorCount() const override { return count_; }
    bool ReadOnly() const override { return parent_->ReadOnly(); }
    Expected<void, DiskError> Ready() const override { return parent_->Ready(); }
    Expected<void, DiskError> Read(SectorNumber first, std::span<std::uint8_t> into) override;
    Expected<void, DiskError> Write(SectorNumber first, std::span<const std::uint8_t> bytes) override;

private:
    SectorNumber ParentSector(SectorNumber sector) const { return {first_.value + sector.value * ratio_}; }
    std::unique_ptr<BlockDevice> parent_;
    SectorNumber first_;
    std::uint32_t sectorSize_;
    std::uint64_t ratio_;
    std::uint64_t count_;
};

}  // namespace ravelton::platform
