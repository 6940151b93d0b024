#pragma once
#include <cstdint>

namespace ravelton {

// Offsets of the buffers the program hands to DOS and BIOS services, in its data segment.
namespace data {
inline constexpr std::uint16_t kPathBuffer = 0x0100;  // 64 bytes: a current directory
}  // namespace data

}  // namespace ravelton
