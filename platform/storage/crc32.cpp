#include "platform/storage/crc32.h"

#include <zlib.h>

namespace ravelton::platform {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

}  // namespace ravelton::platform
