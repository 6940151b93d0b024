#include "platform/storage/file_system.h"

namespace ravelton::platform {

std::variant<DirEntry, DosError> FindEntry(FileSystem& fs, const DosPath& path) {
    if (path.empty()) return DirEntry{"", attribute::kDirectory, 0, 0, 0};  // the root
    DosPath parent(path.begin(), path.end() - 1);
    auto listing = fs.List(parent);
    if (auto* error = std::get_if<DosError>(&listing)) return *error;
    DirectoryListing& entries = *std::get<std::unique_ptr<DirectoryListing>>(listing);
    for (std::size_t i = 0; i < entries.Count(); ++i)
        if (entries.Brief(i).name == path.back()) return entries.Full(i);
    return DosError::FileNotFound;
}

}  // namespace ravelton::platform
