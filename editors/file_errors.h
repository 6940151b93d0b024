#pragma once
#include <cstdint>
#include <string>

namespace ravelton {

// The file editor's refusal of a file whose length a signed 32-bit length cannot hold (2 GiB
// or more). It is no DOS error, so it has a number of its own above the DOS range.
inline constexpr std::uint32_t kFileTooLarge = 1000;

// The one-line description shown after "Error #" for a DOS error code (or kFileTooLarge).
std::string FileErrorText(std::uint32_t code);

}  // namespace ravelton
