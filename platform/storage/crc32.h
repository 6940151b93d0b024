#pragma once
#include <cstdint>
#include <span>

namespace ravelton::platform {

// zlib's CRC-32 of `bytes`: the journal's records, a GPT's header and entry array, and the first
// sector a journal record names are each checked by it.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

}  // namespace ravelton::platform
