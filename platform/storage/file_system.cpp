#include "platform/storage/file_system.h"

namespace ravelton::platform {

Expected<DirEntry, DosError> FindEntry(FileSystem& fs, const DosPath& path) {
    if (path.empty()) return DirEntry{"", attribute::kDirectory, 0, 0, 0};  // the root
    DosPath parent(path.begin(), path.end() - 1);
    auto listing = TRY(fs.List(parent));
    DirectoryListing& entries = *listing;
    for (std::size_t i = 0; i < entries.Count(); ++i)
        if (entries.Brief(i).name == path.back()) return entries.Full(i);
    return Fail(DosError::FileNotFound);
}

}  // namespace ravelton::platform
