#pragma once
#include <string_view>

#include "platform/dos/dos_state.h"
#include "platform/result/expected.h"
#include "platform/storage/dos_error.h"
#include "platform/storage/file_system.h"

namespace ravelton::platform {

// A DOS path taken apart in DOS terms before any host sees it: the drive and the components
// from that drive's root, with "." and ".." applied. ".." at the root, an empty or malformed
// component ("...", a name with a colon), or a drive that does not exist are refused.
struct ResolvedPath {
    int drive = 0;  // 0 = A:
    DosPath components;
};

// wildcards: the last component may hold "*" and "?" (a search pattern).
Expected<ResolvedPath, DosError> ResolveDosPath(const DosState& dos, std::string_view text, bool wildcards = false);

// The 11-character blank-padded form of a name or pattern ("*.TXT" -> "????????TXT").
std::string FcbName(std::string_view name);
bool MatchesFcb(std::string_view pattern11, std::string_view name);

}  // namespace ravelton::platform
