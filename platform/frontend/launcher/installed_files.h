#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace ravelton::platform {

// The help text installed with the program, found from the program's own path: in
// share/ravelton/ beside the bin/ it runs from (an installed copy), else beside the binary
// (the build tree). Nothing when neither has it.
std::optional<std::string> InstalledHelpText(const std::filesystem::path& executable);

// The path of the running program, from the kernel (not argv[0], which the caller chose).
std::filesystem::path RunningProgram();

}  // namespace ravelton::platform
