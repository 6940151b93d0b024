#pragma once
#include <cstdint>

#include "platform/host/host_error.h"
#include "platform/result/expected.h"
#include "platform/storage/dos_error.h"

namespace ravelton::platform {

// How a failed absolute disk read or write ends, as INT 25h/26h report it: AH holds the BIOS
// disk status, AL the DOS driver error code.
struct DiskError {
    std::uint8_t biosStatus = 0;
    std::uint8_t dosCode = 0;
    friend bool operator==(DiskError, DiskError) = default;
};

namespace disk_error {
inline constexpr DiskError kWriteProtected{0x03, 0x00};
// No sectors behind the letter: a host directory (as a network drive) or no drive at all.
inline constexpr DiskError kUnknownUnit{0x01, 0x01};
inline constexpr DiskError kNotReady{0x80, 0x02};
// The classic register form on a volume of more than 65535 sectors.
inline constexpr DiskError kUseLargeForm{0x02, 0x07};
inline constexpr DiskError kSectorNotFound{0x04, 0x08};
inline constexpr DiskError kMediaReadFault{0x10, 0x0B};
inline constexpr DiskError kReadFault{0x20, 0x0B};
inline constexpr DiskError kWriteFault{0x20, 0x0A};
}  // namespace disk_error

enum class Transfer { Read, Write };

// The one place where a host errno from a sector transfer becomes the codes DOS reports.
DiskError DiskErrorFromHost(HostError error, Transfer direction);
// What a file service reports when a sector transfer under it failed.
DosError DosErrorFromDisk(DiskError error, Transfer direction);
// A sector transfer's outcome as the file service above it passes it on.
inline Expected<void, DosError> AsDosResult(const Expected<void, DiskError>& done, Transfer direction) {
    if (!done) return Fail(DosErrorFromDisk(done.error(), direction));
    return {};
}

}  // namespace ravelton::platform
