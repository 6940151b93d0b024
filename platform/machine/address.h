#pragma once
#include <cstdint>

namespace ravelton::platform {

// A real-mode segment:offset pair; the linear address wraps like an 8086 with A20 enabled.
struct FarPointer {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    constexpr std::uint32_t Linear() const { return (std::uint32_t{segment} << 4) + offset; }
};

}  // namespace ravelton::platform
