#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/host/host_error.h"
#include "platform/result/expected.h"
#include "platform/storage/journal_record.h"

namespace ravelton::platform {

// The identity of the open target as it is with `bytes` at `offset`, whether or not they are
// there yet: what a write records before it is made, and what an undo compares with the record.
// How a look or read failed otherwise.
Expected<TargetIdentity, HostError> IdentityWith(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes);

// The target found now is the one that was written, at the size the write left it; or why not,
// in words.
Expected<void, std::string> SameTarget(const WriteTarget& written, const TargetIdentity& now);

}  // namespace ravelton::platform
