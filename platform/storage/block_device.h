#pragma once
#include <compare>
#include <cstdint>
#include <span>

#include "platform/result/expected.h"
#include "platform/storage/disk_error.h"

namespace ravelton::platform {

// A sector's number on its device, counted from 0.
struct SectorNumber {
    std::uint64_t value = 0;
    auto operator<=>(const SectorNumber&) const = default;
};

// Whole sectors, by number. Nothing is cached: every read goes to the backing store, and a
// write returns only once its bytes are there, so a change from outside is seen on the next
// read and a confirmed write survives a crash.
class BlockDevice {
public:
    virtual ~BlockDevice() = default;
    virtual std::uint32_t SectorSize() const = 0;
    virtual std::uint64_t SectorCount() const = 0;
    virtual bool ReadOnly() const = 0;
    // Not ready (no medium) before anything else is looked at. Every transfer succeeds or says how it
    // failed, as the disk services report it.
    virtual Expected<void, DiskError> Ready() const { return {}; }
    // A run of sectors from `first`; the span's size is a whole number of sectors.
    virtual Expected<void, DiskError> Read(SectorNumber first, std::span<std::uint8_t> into) = 0;
    virtual Expected<void, DiskError> Write(SectorNumber first, std::span<const std::uint8_t> bytes) = 0;

protected:
    // The checks every device makes before a transfer: a whole number of sectors, all present.
    Expected<void, DiskError> CheckRun(SectorNumber first, std::size_t bytes) const {
        std::uint64_t size = SectorSize();
        if (size == 0 || bytes % size != 0) return Fail(disk_error::kSectorNotFound);
        std::uint64_t count = bytes / size;
        if (first.value > SectorCount() || count > SectorCount() - first.value) return Fail(disk_error::kSectorNotFound);
        return {};
    }
};

// A drive with no medium in it: every transfer finds it not ready.
class EmptyDrive final : public BlockDevice {
public:
    std::uint32_t SectorSize() const override { return 512; }
    std::uint64_t SectorCount() const override { return 0; }
    bool ReadOnly() const override { return false; }
    Expected<void, DiskError> Ready() const override { return Fail(disk_error::kNotReady); }
    Expected<void, DiskError> Read(SectorNumber, std::span<std::uint8_t>) override { return Fail(disk_error::kNotReady); }
    Expected<void, DiskError> Write(SectorNumber, std::span<const std::uint8_t>) override { return Fail(disk_error::kNotReady); }
};

}  // namespace ravelton::platform
