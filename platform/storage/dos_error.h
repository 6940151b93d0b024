#pragma once
#include <cstdint>

namespace ravelton::platform {

// The error codes DOS returns in AX with the carry flag set.
enum class DosError : std::uint16_t {
    None = 0x00,
    InvalidFunction = 0x01,
    FileNotFound = 0x02,
    PathNotFound = 0x03,
    TooManyOpenFiles = 0x04,
    AccessDenied = 0x05,
    InvalidHandle = 0x06,
    InsufficientMemory = 0x08,
    InvalidFormat = 0x0B,
    InvalidAccessCode = 0x0C,
    InvalidDrive = 0x0F,
    NoMoreFiles = 0x12,
    WriteProtected = 0x13,
    NotReady = 0x15,
    WriteFault = 0x1D,
    ReadFault = 0x1E,
    GeneralFailure = 0x1F,
    SharingViolation = 0x20,  // a write into bytes that another file or a directory holds too
};

}  // namespace ravelton::platform
