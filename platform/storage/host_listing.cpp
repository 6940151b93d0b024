#include "platform/storage/host_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/storage/beneath.h"
#include "platform/storage/dos_time.h"
#include "platform/storage/host_errors.h"
#include "platform/storage/short_names.h"

namespace ravelton::platform {
namespace {

constexpr std::size_t kMaxEntries = 65536;  // more than any DOS directory holds

std::string Join(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "/" + name; }

// What a listing knows of an entry without a stat: its kind and whether it is a dot-file.
DirEntry Unstated(std::string_view hostName, bool directory) {
    DirEntry entry;
    entry.attributes = directory ? attribute::kDirectory : attribute::kArchive;
    if (!hostName.empty() && hostName[0] == '.') entry.attributes |= attribute::kHidden;
    return entry;
}

// What only a stat tells: the size, the modification time and whether the owner may write.
void AddStat(DirEntry& entry, const struct stat& st) {
    if (!(st.st_mode & S_IWUSR)) entry.attributes |= attribute::kReadOnly;
    entry.size =
        (entry.attributes & attribute::kDirectory) ? 0 : static_cast<std::uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
    DosStamp stamp = ToDosStamp(st.st_mtime);
    entry.date = stamp.date;
    entry.time = stamp.time;
}

// A name as read from the directory: where it lies in the buffer of names, and its kind.
struct Named {
    std::uint32_t offset;
    std::uint16_t length;
    unsigned char type;
    std::uint64_t key = 0;  // for the sort
};

// Sorts names in byte order. Names of one long prefix (a camera's IMG_2023...) are slow to
// compare whole, so each is first compared by its eight bytes after the prefix all share.
void SortInByteOrder(std::vector<Named>& names, const std::vector<char>& text) {
    auto view = [&](const Named& n) { return std::string_view(text.data() + n.offset, n.length); };
    if (names.empty()) return;
    std::string_view first = view(names.front());
    std::size_t shared = first.size();
    for (const Named& n : names) {
        std::string_view name = view(n);
        std::size_t same = 0;
        while (same < shared && same < name.size() && name[same] == first[same]) ++same;
        shared = same;
    }
    for (Named& n : names) {
        std::string_view rest = view(n).substr(shared);
        for (std::size_t i = 0; i < 8; ++i) n.key = n.key << 8 | (i < rest.size() ? static_cast<unsigned char>(rest[i]) : 0u);
    }
    std::sort(names.begin(), names.end(), [&](const Named& a, const Named& b) {
        if (a.key != b.key) return a.key < b.key;
        return view(a).substr(shared) < view(b).substr(shared);
    });
}

}  // namespace

Expected<std::unique_ptr<HostListing>, DosError> HostListing::Read(int rootFd, Confinement confinement,
                                                                   const std::string& relative, bool withDots) {
    auto opened = OpenBeneath(rootFd, relative, O_RDONLY | O_DIRECTORY, 0, confinement);
    if (!opened) {
        DosError error = DosErrorFromHost(opened.error(), DosError::PathNotFound);
        return Fail(error == DosError::FileNotFound ? DosError::PathNotFound : error);
    }
    UniqueFd directory = std::move(*opened);
    // The names come through a second descriptor, so the first stays open for the stats.
    int reading = ::fcntl(directory.Get(), F_DUPFD_CLOEXEC, 0);
    if (reading < 0) return Fail(DosErrorFromHost(LastHostError(), DosError::PathNotFound));
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(reading), ::closedir);
    if (!dir) {
        ::close(reading);
        return Fail(DosError::PathNotFound);
    }
    // Every name into one buffer, each with its zero byte, so reading and sorting a big
    // directory allocates once, not once a name.
    std::unique_ptr<HostListing> listing(new HostListing(std::move(directory)));
    std::vector<char>& text = listing->names_;
    std::vector<Named> names;
    while (dirent* d = ::readdir(dir.get())) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        std::size_t length = std::strlen(d->d_name);
        names.push_back({static_cast<std::uint32_t>(text.size()), static_cast<std::uint16_t>(length), d->d_type, 0});
        text.insert(text.end(), d->d_name, d->d_name + length + 1);
        if (names.size() >= kMaxEntries) break;
    }
    dir.reset();
    SortInByteOrder(names, text);
    auto view = [&](const Named& n) { return std::string_view(text.data() + n.offset, n.length); };

    int fd = listing->directory_.Get();
    std::vector<Entry>& entries = listing->entries_;
    entries.reserve(names.size() + 2);
    if (withDots) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            Entry dot{".", Unstated(".", true), true};
            AddStat(dot.dos, st);
            dot.dos.name = ".";
            dot.dos.attributes = attribute::kDirectory;
            entries.push_back(dot);
            dot.hostName = "..";
            dot.dos.name = "..";
            entries.push_back(dot);
        }
    }
    // Only an entry that can be stat'ed is listed. In a directory that may be read but not
    // searched no stat succeeds, which the first one tells for all.
    bool searchable = true;
    for (const Named& named : names) {
        if (named.type != DT_REG && named.type != DT_DIR) continue;
        struct stat st {};
        searchable = ::fstatat(fd, view(named).data(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != EACCES;
        break;
    }
    std::size_t first = entries.size();
    std::vector<std::string_view> kept;
    kept.reserve(names.size());
    for (const Named& named : names) {
        std::string_view name = view(named);
        if (named.type == DT_REG || named.type == DT_DIR) {
            if (!searchable) continue;
            entries.push_back({name, Unstated(name, named.type == DT_DIR), false});
        } else if (named.type == DT_LNK || named.type == DT_UNKNOWN) {
            // What it is, and for a symlink where it leads, must be known now: only a file or a
            // directory inside the drive is listed.
            struct stat st {};
            if (::fstatat(fd, name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISLNK(st.st_mode)) {
                auto target = OpenBeneath(rootFd, Join(relative, std::string(name)), O_PATH, 0, confinement);
                if (!target || ::fstat(target->Get(), &st) != 0) continue;
            }
            if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
            entries.push_back({name, Unstated(name, S_ISDIR(st.st_mode)), true});
            AddStat(entries.back().dos, st);
        } else {
            continue;  // a FIFO, a device node or a socket is nothing a DOS program may open
        }
        kept.push_back(name);
    }
    std::vector<std::string> dosNames = ShortNames(kept);
    for (std::size_t i = 0; i < kept.size(); ++i) entries[first + i].dos.name = std::move(dosNames[i]);
    return listing;
}

DirEntry HostListing::Full(std::size_t i) {
    Entry& entry = entries_[i];
    if (!entry.whole) {
        struct stat st {};
        // Gone since the listing: shown empty, writable and as old as DOS dates go.
        if (::fstatat(directory_.Get(), entry.hostName.data(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            st = {};
            st.st_mode = S_IWUSR;
        }
        AddStat(entry.dos, st);
        entry.whole = true;
    }
    return entry.dos;
}

}  // namespace ravelton::platform
