#include "platform/dos/directory_search.h"

namespace ravelton::platform {

std::uint16_t DirectorySearches::Start(Search search) {
    std::uint16_t id = next_;
    next_ = static_cast<std::uint16_t>(next_ + 1 == 0 ? 1 : next_ + 1);
    searches_[id % kSearches] = std::move(search);
    ids_[id % kSearches] = id;
    return id;
}

DirectorySearches::Search* DirectorySearches::Find(std::uint16_t id) {
    std::size_t slot = id % kSearches;
    if (id == 0 || ids_[slot] != id || !searches_[slot]) return nullptr;
    return &*searches_[slot];
}

bool AttributesMatch(std::uint8_t search, std::uint8_t entry) {
    // Only the volume label bit: the label alone.
    if (search == attribute::kVolume) return (entry & attribute::kVolume) != 0;
    if (entry & attribute::kVolume) return (search & attribute::kVolume) != 0;
    // Normal files always match; hidden, system and directory entries only when asked for.
    constexpr std::uint8_t kSpecial = attribute::kHidden | attribute::kSystem | attribute::kDirectory;
    return (entry & kSpecial & ~search) == 0;
}

}  // namespace ravelton::platform
