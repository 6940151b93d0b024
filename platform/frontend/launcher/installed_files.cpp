#include "platform/frontend/launcher/installed_files.h"

namespace ravelton::platform {

std::optional<std::string> InstalledHelpText(const std::filesystem::path& executable) {
    const std::filesystem::path bin = executable.parent_path();
    for (const std::filesystem::path& candidate :
         {(bin / ".." / "share" / "ravelton" / "ravelton.doc").lexically_normal(), bin / "ravelton.doc"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    }
    return std::nullopt;
}

std::filesystem::path RunningProgram() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

}  // namespace ravelton::platform
