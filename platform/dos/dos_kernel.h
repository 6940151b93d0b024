#pragma once
// What DOS keeps for a run: its variables, the open handles and searches, and the drives it
// serves files and sectors from.
#include <array>
#include <memory>
#include <utility>

#include "platform/dos/directory_search.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/fallback_files.h"
#include "platform/dos/handle_table.h"
#include "platform/storage/attach_disk.h"
#include "platform/storage/file_system.h"
#include "platform/storage/write_journal.h"

namespace ravelton::platform {

struct DosKernel {
    DosKernel(DiskDrives attached, std::shared_ptr<WriteJournal> writeJournal, const std::vector<std::string>& fallbackPaths)
        : journal(std::move(writeJournal)), disks(std::move(attached)), fallbacks(fallbackPaths) {}
    std::shared_ptr<WriteJournal> journal;  // nullptr: writes are not journaled
    DiskDrives disks;
    FallbackFiles fallbacks;
    DosState state;
    HandleTable handles;
    DirectorySearches searches;
    std::array<std::unique_ptr<FileSystem>, 26> fileSystems;
};

}  // namespace ravelton::platform
