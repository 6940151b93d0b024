#pragma once
#include <cstdint>

namespace ravelton::platform::layout {

// Where things live in the virtual PC's first megabyte.
inline constexpr std::uint16_t kBiosSegment = 0xF000;
inline constexpr std::uint16_t kBiosStubs = 0x1000;   // one IRET stub per vector, 4 bytes apart
inline constexpr std::uint16_t kDosSegment = 0x0100;  // the DOS kernel's stubs and data
inline constexpr std::uint16_t kMouseDriverSegment = 0x0C40;
inline constexpr std::uint16_t kEmmDriverSegment = 0x0C80;
inline constexpr std::uint16_t kXmsDriverSegment = 0x0CC0;
inline constexpr std::uint16_t kXmsEntryOffset = 0x0040;  // what INT 2Fh AX=4310h hands out
inline constexpr std::uint16_t kFirstMcb = 0x0D00;
inline constexpr std::uint16_t kEnvironmentParagraphs = 0x20;
inline constexpr std::uint16_t kProgramParagraphs = 0x2000;  // PSP, code, and a 64 KB data segment
inline constexpr std::uint16_t kDataOffsetInProgram = 0x1000;

}  // namespace ravelton::platform::layout
