#pragma once
#include <utility>

#include "platform/host/unique_fd.h"
#include "platform/storage/open_file.h"

namespace ravelton::platform {

// An open host file behind a DOS handle.
class HostFile final : public OpenFile {
public:
    HostFile(UniqueFd fd, bool canRead, bool canWrite) : fd_(std::move(fd)), canRead_(canRead), canWrite_(canWrite) {}
    std::variant<std::uint16_t, DosError> Read(std::span<std::uint8_t> into) override;
    std::variant<std::uint16_t, DosError> Write(std::span<const std::uint8_t> bytes) override;
    std::variant<std::uint32_t, DosError> Seek(std::int32_t offset, int whence) override;
    DosError Close() override;
    bool IsDevice() const override { return false; }
    std::variant<Stamp, DosError> GetStamp() override;
    DosError SetStamp(Stamp stamp) override;

private:
    UniqueFd fd_;
    bool canRead_, canWrite_;
};

}  // namespace ravelton::platform
