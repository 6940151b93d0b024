#pragma once
#include <cstdint>

namespace ravelton::platform::bda {

// Linear addresses of the BIOS data area fields the machine keeps up to date.
inline constexpr std::uint32_t kEquipment = 0x410;
inline constexpr std::uint32_t kMemoryKilobytes = 0x413;
inline constexpr std::uint32_t kShiftFlags = 0x417;
inline constexpr std::uint32_t kShiftFlags2 = 0x418;
inline constexpr std::uint32_t kKeyHead = 0x41A;
inline constexpr std::uint32_t kKeyTail = 0x41C;
inline constexpr std::uint32_t kVideoMode = 0x449;
inline constexpr std::uint32_t kColumns = 0x44A;
inline constexpr std::uint32_t kPageSize = 0x44C;
inline constexpr std::uint32_t kCursorPosition = 0x450;
inline constexpr std::uint32_t kCrtcPort = 0x463;
inline constexpr std::uint32_t kTicks = 0x46C;
inline constexpr std::uint32_t kMidnight = 0x470;
inline constexpr std::uint32_t kKeyBufferStart = 0x480;
inline constexpr std::uint32_t kKeyBufferEnd = 0x482;
inline constexpr std::uint32_t kRows = 0x484;
inline constexpr std::uint32_t kCharHeight = 0x485;
inline constexpr std::uint32_t kEgaMisc = 0x487;
inline constexpr std::uint32_t kVgaFlags = 0x489;

}  // namespace ravelton::platform::bda
