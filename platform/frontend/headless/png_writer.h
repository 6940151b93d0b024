#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/result/expected.h"

namespace ravelton::platform {

// Writes an 8-bit RGB PNG; pixels are 0xRRGGBB, row-major. On failure, an errno-style message;
// never leaves a partial file under the final name (write to a temp name in the same directory,
// then rename).
Expected<void, std::string> WritePng(const std::string& path, int width, int height, std::span<const std::uint32_t> pixels);

}  // namespace ravelton::platform
