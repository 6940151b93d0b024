#pragma once
// What DOS keeps for a run: its variables, the open handles and searches, and the drives it
// serves files and sectors from.
#include <array>
#include <memory>
#include <utility>

#include "platform/dos/directory_search.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/handle_table.h"
#include "platform/storage/attach_disk.h"
#include "platform/storage/file_system.h"

namespace ravelton::platform {

struct DosKernel {
    explicit DosKernel(DiskDrives attached) : disks(std::move(attached)) {}
    DiskDrives disks;
    DosState state;
    HandleTable handles;
    DirectorySearches searches;
    std::array<std::unique_ptr<FileSystem>, 26> fileSystems;
};

}  // namespace ravelton::platform
