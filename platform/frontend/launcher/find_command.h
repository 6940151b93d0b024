#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace ravelton::platform {

// ravelton --find PATTERN PATH[@N] ...: each image, partition, device or plain file searched
// from its first byte to its last, without starting the machine, one line on `out` for every
// hit. Nothing is opened for writing. Returns grep's exit codes: 0 a hit, 1 none, 2 an error
// (said on `err`, one line each; the other paths are searched all the same).
int RunFind(const std::string& pattern, const std::vector<std::string>& paths, std::ostream& out, std::ostream& err);

}  // namespace ravelton::platform
