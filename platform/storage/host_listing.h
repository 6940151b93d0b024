#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/unique_fd.h"
#include "platform/storage/beneath.h"
#include "platform/storage/file_system.h"

namespace ravelton::platform {

// One host directory as DOS sees it: the files and directories in it that a DOS program may open
// (no FIFO or device node, no symlink that leads out of the drive or nowhere), in byte order of
// their host names, each with its DOS name. Reading it costs one pass over the directory, a sort
// and the aliases; an entry's stat (size, date, time, read-only) is taken when it is asked for in
// full, so a search that stops early pays only for what it found.
class HostListing final : public DirectoryListing {
public:
    struct Entry {
        std::string_view hostName;  // ended by a zero byte
        DirEntry dos;
        bool whole = false;  // the stat's part is in
    };

    // The directory `relative` to the drive's root ("" for the root itself), reached and its
    // symlinks followed with the drive's confinement. With dots, "." and ".." come first, as
    // every subdirectory of a DOS disk holds them.
    static Expected<std::unique_ptr<HostListing>, DosError> Read(int rootFd, Confinement confinement, const std::string& relative,
                                                                 bool withDots);

    std::size_t Count() const override { return entries_.size(); }
    const DirEntry& Brief(std::size_t i) const override { return entries_[i].dos; }
    DirEntry Full(std::size_t i) override;
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    explicit HostListing(UniqueFd directory) : directory_(std::move(directory)) {}
    UniqueFd directory_;
    std::vector<char> names_;  // the host names the entries point into
    std::vector<Entry> entries_;
};

}  // namespace ravelton::platform
