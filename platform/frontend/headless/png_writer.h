#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ravelton::platform {

// Writes an 8-bit RGB PNG; pixels are 0xRRGGBB, row-major. Returns false (and an errno-style
// message in *error) on failure; never leaves a partial file under the final name (write to a
// temp name in the same directory, then rename).
bool WritePng(const std::string& path, int width, int height,
              std::span<const std::uint32_t> pixels, std::string* error);

}  // namespace ravelton::platform
