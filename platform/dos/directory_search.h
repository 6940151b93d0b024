#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/file_system.h"

namespace ravelton::platform {

// The searches find-first has started. DOS keeps a search's place in the reserved bytes of the
// DTA; here those bytes hold a search number and a position, checked on every find-next, and
// the directory's entries as find-first listed them are kept here, so find-next does not list
// it again (a found entry's size and date are read as it is found).
class DirectorySearches {
public:
    struct Search {
        std::optional<DirEntry> label;  // found before the directory's entries
        std::unique_ptr<DirectoryListing> listing;
        std::string pattern;  // 11 characters
        std::uint8_t attributes = 0;

        // The label, if any, and then the listing's entries.
        std::size_t Count() const { return (label ? 1 : 0) + listing->Count(); }
        const DirEntry& Brief(std::size_t i) const { return label && i == 0 ? *label : listing->Brief(i - (label ? 1 : 0)); }
        DirEntry Full(std::size_t i) { return label && i == 0 ? *label : listing->Full(i - (label ? 1 : 0)); }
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
