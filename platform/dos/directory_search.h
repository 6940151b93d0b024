#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/file_system.h"

namespace ravelton::platform {

// The searches find-first has started. DOS keeps a search's place in the reserved bytes of the
// DTA; here those bytes hold a search number and a position, checked on every find-next, and
// the directory as it was at find-first is kept here.
class DirectorySearches {
public:
    struct Search {
        std::vector<DirEntry> entries;
        std::string pattern;  // 11 characters
        std::uint8_t attributes = 0;
    };
    static constexpr std::size_t kSearches = 16;

    std::uint16_t Start(Search search);
    Search* Find(std::uint16_t id);

private:
    std::array<std::optional<Search>, kSearches> searches_{};
    std::array<std::uint16_t, kSearches> ids_{};
    std::uint16_t next_ = 1;
};

// Whether a directory entry answers a search with these attributes, as DOS decides it.
bool AttributesMatch(std::uint8_t searchAttributes, std::uint8_t entryAttributes);

}  // namespace ravelton::platform
