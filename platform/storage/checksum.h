#pragma once
#include <cstdint>
#include <span>

namespace ravelton::platform {

// CRC-32 (the polynomial of zip and PNG), continued from `crc` over the bytes: a record of the
// write journal carries it so that a record torn by a crash is told from a whole one.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace ravelton::platform
