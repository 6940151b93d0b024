#include "platform/dos/handle_table.h"

namespace ravelton::platform {

Expected<std::uint16_t, DosError> HandleTable::Add(std::unique_ptr<OpenFile> file) {
    for (int h = kFirstFree; h < kHandles; ++h) {
        if (!open_[static_cast<std::size_t>(h)]) {
            open_[static_cast<std::size_t>(h)] = std::move(file);
            return static_cast<std::uint16_t>(h);
        }
    }
    return Fail(DosError::TooManyOpenFiles);
}

OpenFile* HandleTable::Find(std::uint16_t handle) const { return handle < kHandles ? open_[handle].get() : nullptr; }

Expected<void, DosError> HandleTable::Close(std::uint16_t handle) {
    if (handle >= kHandles || !open_[handle]) return Fail(DosError::InvalidHandle);
    auto result = open_[handle]->Close();
    open_[handle].reset();
    return result;
}

}  // namespace ravelton::platform
