#pragma once
// The keyboard's scan codes (set 1), the high byte of a BIOS key word, by the keys' names.
#include <cstdint>

namespace ravelton::scan {

inline constexpr std::uint8_t kEsc = 0x01, kTab = 0x0F, kQ = 0x10, kW = 0x11, kE = 0x12, kY = 0x15, kP = 0x19, kEnter = 0x1C,
                              kA = 0x1E, kD = 0x20, kF = 0x21, kG = 0x22, kH = 0x23, kX = 0x2D, kC = 0x2E, kM = 0x32,
                              kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F, kDown = 0x50,
                              kPageDown = 0x51, kAltF4 = 0x6B, kF3 = 0x3D;

// The key word of a key that types no character.
constexpr std::uint16_t Word(std::uint8_t code) { return static_cast<std::uint16_t>(code << 8); }
// The key word of Esc, which types 1Bh.
inline constexpr std::uint16_t kEscWord = Word(kEsc) | 0x1B;

}  // namespace ravelton::scan
