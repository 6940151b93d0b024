#pragma once
#include <cstddef>
#include <string>

#include "platform/result/expected.h"

namespace ravelton::platform {

// The largest script file taken: far beyond any real script, and small enough that its parsed
// lines stay near a hundred megabytes even when every one is as short as "key a".
inline constexpr std::size_t kMaxScriptFileBytes = std::size_t{4} << 20;

// The text of the script file at path. Only a regular file is read: a directory, a FIFO or a
// device (/dev/zero) is refused without being opened, so nothing waits on it or grows without
// end. The reason, naming the path, when the file is not taken.
Expected<std::string, std::string> ReadScriptFile(const std::string& path);

}  // namespace ravelton::platform
