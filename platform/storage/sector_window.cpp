#include "platform/storage/sector_window.h"

namespace ravelton::platform {

SectorWindow::SectorWindow(std::unique_ptr<BlockDevice> parent, SectorNumber parentFirst, std::uint64_t parentCount,
                           std::uint32_t sectorSize)
    : parent_(std::move(parent)), first_(parentFirst), sectorSize_(sectorSize) {
    std::uint32_t unit = parent_->SectorSize();
    ratio_ = unit == 0 || sectorSize % unit != 0 || sectorSize < unit ? 0 : sectorSize / unit;
    // A window that does not fit its parent is cut down to what does; an impossible one is empty.
    std::uint64_t available = parentFirst.value > parent_->SectorCount() ? 0 : parent_->SectorCount() - parentFirst.value;
    std::uint64_t usable = parentCount < available ? parentCount : available;
    count_ = ratio_ == 0 ? 0 : usable / ratio_;
}

Expected<void, DiskError> SectorWindow::Read(SectorNumber first, std::span<std::uint8_t> into) {
    TRY(CheckRun(first, into.size()));
    return parent_->Read(ParentSector(first), into);
}

Expected<void, DiskError> SectorWindow::Write(SectorNumber first, std::span<const std::uint8_t> bytes) {
    if (parent_->ReadOnly()) return Fail(disk_error::kWriteProtected);
    TRY(CheckRun(first, bytes.size()));
    return parent_->Write(ParentSector(first), bytes);
}

}  // namespace ravelton::platform
