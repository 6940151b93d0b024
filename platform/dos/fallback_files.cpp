#include "platform/dos/fallback_files.h"

#include <filesystem>

#include "platform/storage/host_directory.h"
#include "platform/storage/read_only_files.h"
#include "platform/storage/short_names.h"

namespace ravelton::platform {

FallbackFiles::FallbackFiles(const std::vector<std::string>& hostPaths) {
    for (const std::string& path : hostPaths) {
        std::filesystem::path host(path);
        std::string name = NormaliseDosName(host.filename().string());
        if (!IsShortName(name)) continue;
        auto home = HostDirectoryDrive::Attach(host.parent_path().string());
        if (!home || !FindEntry(**home, {name})) continue;
        files_.push_back({name, ReadOnlyFiles(std::move(*home))});
    }
}

const FallbackFiles::File* FallbackFiles::For(std::string_view dosPath) const {
    if (dosPath.find_first_of(":\\/*?") != std::string_view::npos) return nullptr;
    std::string name = NormaliseDosName(dosPath);
    for (const File& file : files_)
        if (file.dosName == name) return &file;
    return nullptr;
}

bool NotInCurrentDirectory(DosError error) {
    return error == DosError::FileNotFound || error == DosError::PathNotFound || error == DosError::NoMoreFiles ||
           error == DosError::NotReady;
}

}  // namespace ravelton::platform
