#include "platform/storage/file_system.h"

namespace ravelton::platform {

std::variant<DirEntry, DosError> FindEntry(FileSystem& fs, const DosPath& path) {
    if (path.empty()) return DirEntry{"", attribute::kDirectory, 0, 0, 0};  // the root
    DosPath parent(path.begin(), path.end() - 1);
    auto listing = fs.List(parent);
    if (auto* error = std::get_if<DosError>(&listing)) return *error;
    for (const DirEntry& entry : std::get<std::vector<DirEntry>>(listing))
        if (entry.name == path.back()) return entry;
    return DosError::FileNotFound;
}

}  // namespace ravelton::platform
