#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace ravelton::platform {

// The largest script file taken: far beyond any real script, and small enough that its parsed
// lines stay near a hundred megabytes even when every one is as short as "key a".
inline constexpr std::size_t kMaxScriptFileBytes = std::size_t{4} << 20;

// Reads the script file at path into text. Only a regular file is read: a directory, a FIFO or
// a device (/dev/zero) is refused without being opened, so nothing waits on it or grows without
// end. The reason, naming the path, when the file is not taken.
std::optional<std::string> ReadScriptFile(const std::string& path, std::string& text);

}  // namespace ravelton::platform
