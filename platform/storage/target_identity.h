#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "platform/storage/journal_record.h"

namespace ravelton::platform {

// The identity of the open target as it is with `bytes` at `offset`, whether or not they are
// there yet: what a write records before it is made, and what an undo compares with the record.
// The errno of a failed look or read.
std::variant<TargetIdentity, int> IdentityWith(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes);

// Why the target found now is not the one that was written, or has changed size since, in words;
// nullopt when it is the same.
std::optional<std::string> Replaced(const WriteTarget& written, const TargetIdentity& now);

}  // namespace ravelton::platform
