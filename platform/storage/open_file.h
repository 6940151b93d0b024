#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/result/expected.h"
#include "platform/storage/dos_error.h"

namespace ravelton::platform {

// Something a DOS handle refers to: a device or a file.
class OpenFile {
public:
    virtual ~OpenFile() = default;
    // Each returns the count transferred or the DOS error.
    virtual Expected<std::uint16_t, DosError> Read(std::span<std::uint8_t> into) = 0;
    virtual Expected<std::uint16_t, DosError> Write(std::span<const std::uint8_t> bytes) = 0;
    // whence: 0 from the start, 1 from the current position, 2 from the end.
    virtual Expected<std::uint32_t, DosError> Seek(std::int32_t offset, int whence) = 0;
    virtual Expected<void, DosError> Close() = 0;
    virtual bool IsDevice() const = 0;
    // The DOS date and time of the file (INT 21h AX=5700h/5701h); devices have none.
    struct Stamp {
        std::uint16_t date = 0, time = 0;
    };
    virtual Expected<Stamp, DosError> GetStamp() { return Stamp{}; }
    // After a write refused with SharingViolation: who else holds those bytes, by DOS path.
    virtual std::string SharedWith() const { return {}; }
    // Who else (a file or a directory, by DOS path) holds any of the next `length` bytes from
    // the position, so that a reader can say so; empty when no one does.
    virtual Expected<std::string, DosError> OtherHolderAhead(std::uint32_t) { return std::string{}; }
    virtual Expected<void, DosError> SetStamp(Stamp) { return {}; }
};

}  // namespace ravelton::platform
