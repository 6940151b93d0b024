#pragma once
#include <cstdint>

namespace ravelton {

// Offsets of the buffers the program hands to DOS and BIOS services, in its data segment.
namespace data {
inline constexpr std::uint16_t kPathBuffer = 0x0100;   // 64 bytes: a current directory
inline constexpr std::uint16_t kDeviceName = 0x0180;   // 16 bytes: a device or file name
inline constexpr std::uint16_t kOutputBuffer = 0x0200;  // 128 bytes: a line on its way out
}  // namespace data

}  // namespace ravelton
