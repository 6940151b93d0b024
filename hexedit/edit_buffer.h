#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace ravelton {

// The page the editors work on: 32 rows of 16 bytes.
struct EditBuffer {
    static constexpr int kPageBytes = 512;
    static constexpr int kRows = 32, kColumns = 16;

    std::array<std::uint8_t, kPageBytes> page{};
    // Where page byte 0 is in the edited object; wide enough for a file of 4 GiB - 1.
    std::int64_t pageOffset = 0;
    std::int32_t validCount = 0;  // page bytes that belong to the object (file editor)
    bool modifiedFlag = false;    // the page holds changes not yet written back
    std::string findPattern;      // Find's last pattern of the run, as typed
};

using Page = std::array<std::uint8_t, EditBuffer::kPageBytes>;

}  // namespace ravelton
