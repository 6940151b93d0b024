#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/storage/open_file.h"

namespace ravelton::platform {

// The program's open handles. 0..4 are the standard devices DOS opens for every program;
// the program's own files and devices get 5 and up, 20 in all, as the PSP's table allows.
class HandleTable {
public:
    static constexpr int kHandles = 20;
    static constexpr int kFirstFree = 5;

    Expected<std::uint16_t, DosError> Add(std::unique_ptr<OpenFile> file);
    OpenFile* Find(std::uint16_t handle) const;
    Expected<void, DosError> Close(std::uint16_t handle);

private:
    std::array<std::unique_ptr<OpenFile>, kHandles> open_{};
};

}  // namespace ravelton::platform
