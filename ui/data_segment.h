#pragma once
#include <cstdint>

namespace ravelton {

// Offsets of the buffers the program hands to DOS and BIOS services, in its data segment.
namespace data {
inline constexpr std::uint16_t kPathBuffer = 0x0100;       // 64 bytes: a current directory
inline constexpr std::uint16_t kDeviceName = 0x0180;       // 16 bytes: a device or file name
inline constexpr std::uint16_t kOutputBuffer = 0x0200;     // 128 bytes: a line on its way out
inline constexpr std::uint16_t kSectorBuffer = 0x0280;     // 512 bytes: one sector for INT 25h/26h
inline constexpr std::uint16_t kSectorRequest = 0x0480;    // 10 bytes: the large-volume request packet
inline constexpr std::uint16_t kHelpFileName = 0x4000;     // 16 bytes: the help file's name
inline constexpr std::uint16_t kHelpReadBuffer = 0x4100;   // 512 bytes: the help file as it is read
inline constexpr std::uint16_t kShellProgram = 0x4400;     // 128 bytes: the command interpreter's name
inline constexpr std::uint16_t kShellTail = 0x4480;        // 16 bytes: its command tail
inline constexpr std::uint16_t kShellParameters = 0x4490;  // 14 bytes: the load-and-execute block
inline constexpr std::uint16_t kShellFcbs = 0x44A0;        // 2 x 16 bytes: two blank file control blocks
inline constexpr std::uint16_t kFindArea = 0x1000;         // 44 bytes: the chooser's disk transfer area
inline constexpr std::uint16_t kFindPattern = 0x1040;      // 128 bytes: the directory and "*.*" it lists
inline constexpr std::uint16_t kFileName = 0x10C0;         // 128 bytes: the file the file editor opens
inline constexpr std::uint16_t kFilePage = 0x1200;         // 512 bytes: a page on its way to or from a file
}  // namespace data

}  // namespace ravelton
