#include "platform/storage/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/storage/beneath.h"
#include "platform/storage/dos_time.h"
#include "platform/storage/host_errors.h"
#include "platform/storage/host_file.h"
#include "platform/storage/short_names.h"

namespace ravelton::platform {
namespace {

constexpr std::size_t kMaxEntries = 65536;  // more than any DOS directory holds

std::string Join(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "/" + name; }

DirEntry FromStat(const std::string& hostName, const std::string& dosName, const struct stat& st) {
    DirEntry entry;
    entry.name = dosName;
    bool directory = S_ISDIR(st.st_mode);
    entry.attributes = directory ? attribute::kDirectory : attribute::kArchive;
    if (!(st.st_mode & S_IWUSR)) entry.attributes |= attribute::kReadOnly;
    if (!hostName.empty() && hostName[0] == '.') entry.attributes |= attribute::kHidden;
    entry.size = directory ? 0 : static_cast<std::uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
    DosStamp stamp = ToDosStamp(st.st_mtime);
    entry.date = stamp.date;
    entry.time = stamp.time;
    return entry;
}

// Opens a host file for a handle; anything but a regular file (a FIFO could block for ever) is
// refused before it is read from.
std::variant<std::unique_ptr<OpenFile>, DosError> OpenRegularFile(int rootFd, Confinement confinement,
                                                                 const std::string& relative, int flags, mode_t mode,
                                                                 bool canRead, bool canWrite) {
    int opened = OpenBeneath(rootFd, relative, flags | O_NONBLOCK, mode, confinement);
    if (opened < 0) return DosErrorFromErrno(-opened, DosError::AccessDenied);
    UniqueFd fd(opened);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return DosError::AccessDenied;
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return std::unique_ptr<OpenFile>(std::make_unique<HostFile>(std::move(fd), canRead, canWrite));
}

}  // namespace

std::unique_ptr<HostDirectoryDrive> HostDirectoryDrive::Attach(const std::string& path, std::string* error,
                                                               Confinement confinement) {
    UniqueFd fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        if (error) *error = "cannot open directory " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    Confinement usable = UsableConfinement(fd.Get(), confinement);
    return std::unique_ptr<HostDirectoryDrive>(new HostDirectoryDrive(path, std::move(fd), usable));
}

std::variant<std::vector<HostDirectoryDrive::HostEntry>, DosError> HostDirectoryDrive::ListHost(const std::string& relative) {
    int opened = OpenBeneath(rootFd_.Get(), relative, O_RDONLY | O_DIRECTORY, 0, confinement_);
    if (opened < 0) return DosErrorFromErrno(-opened, DosError::PathNotFound) == DosError::FileNotFound
                               ? DosError::PathNotFound
                               : DosErrorFromErrno(-opened, DosError::PathNotFound);
    UniqueFd fd(opened);
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd.Get()), ::closedir);
    if (!listing) return DosError::PathNotFound;
    fd.Release();  // the listing owns it now
    DIR* dir = listing.get();
    std::vector<std::string> names;
    while (dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        names.push_back(std::move(name));
        if (names.size() >= kMaxEntries) break;
    }
    std::sort(names.begin(), names.end());
    std::vector<HostEntry> entries;
    std::vector<std::string> kept;
    std::vector<struct stat> stats;
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            // A symlink counts only if it leads to something inside the drive.
            UniqueFd target(OpenBeneath(rootFd_.Get(), Join(relative, name), O_PATH, 0, confinement_));
            if (!target || ::fstat(target.Get(), &st) != 0) continue;
        }
        // Only files and directories: a FIFO or a device node is nothing a DOS program may open.
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        kept.push_back(name);
        stats.push_back(st);
    }
    listing.reset();
    std::vector<std::string> dosNames = ShortNames(kept);
    for (std::size_t i = 0; i < kept.size(); ++i) entries.push_back({kept[i], FromStat(kept[i], dosNames[i], stats[i])});
    return entries;
}

std::variant<std::string, DosError> HostDirectoryDrive::Resolve(const DosPath& path) {
    std::string relative;
    for (std::size_t i = 0; i < path.size(); ++i) {
        auto listing = ListHost(relative);
        if (auto* error = std::get_if<DosError>(&listing)) return *error;
        const auto& entries = std::get<std::vector<HostEntry>>(listing);
        auto found = std::find_if(entries.begin(), entries.end(), [&](const HostEntry& e) { return e.dos.name == path[i]; });
        bool last = i + 1 == path.size();
        if (found == entries.end()) return last ? DosError::FileNotFound : DosError::PathNotFound;
        if (!last && !(found->dos.attributes & attribute::kDirectory)) return DosError::PathNotFound;
        relative = Join(relative, found->hostName);
    }
    return relative;
}

std::variant<std::vector<DirEntry>, DosError> HostDirectoryDrive::List(const DosPath& directory) {
    auto relative = Resolve(directory);
    if (auto* error = std::get_if<DosError>(&relative)) return *error == DosError::FileNotFound ? DosError::PathNotFound : *error;
    auto listing = ListHost(std::get<std::string>(relative));
    if (auto* error = std::get_if<DosError>(&listing)) return *error;
    std::vector<DirEntry> entries;
    if (!directory.empty()) {
        // Every subdirectory of a DOS disk holds "." and "..".
        struct stat st {};
        UniqueFd self(OpenBeneath(rootFd_.Get(), std::get<std::string>(relative), O_PATH, 0, confinement_));
        if (self.Get() >= 0 && ::fstat(self.Get(), &st) == 0) {
            DirEntry dot = FromStat(".", ".", st);
            dot.attributes = attribute::kDirectory;
            entries.push_back(dot);
            dot.name = "..";
            entries.push_back(dot);
        }
    }
    for (const HostEntry& e : std::get<std::vector<HostEntry>>(listing)) entries.push_back(e.dos);
    return entries;
}

std::variant<std::unique_ptr<OpenFile>, DosError> HostDirectoryDrive::Open(const DosPath& file, OpenMode mode) {
    if (file.empty()) return DosError::AccessDenied;
    auto entry = FindEntry(*this, file);
    if (auto* error = std::get_if<DosError>(&entry)) return *error;
    const DirEntry& dos = std::get<DirEntry>(entry);
    if (dos.attributes & attribute::kDirectory) return DosError::AccessDenied;
    if (mode != OpenMode::Read && (dos.attributes & attribute::kReadOnly)) return DosError::AccessDenied;
    auto relative = Resolve(file);
    if (auto* error = std::get_if<DosError>(&relative)) return *error;
    int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
    return OpenRegularFile(rootFd_.Get(), confinement_, std::get<std::string>(relative), flags, 0, mode != OpenMode::Write, mode != OpenMode::Read);
}

std::variant<std::unique_ptr<OpenFile>, DosError> HostDirectoryDrive::Create(const DosPath& file, std::uint8_t attributes) {
    if (file.empty() || !IsShortName(file.back())) return DosError::PathNotFound;
    DosPath parent(file.begin(), file.end() - 1);
    auto parentPath = Resolve(parent);
    if (auto* error = std::get_if<DosError>(&parentPath)) return *error == DosError::FileNotFound ? DosError::PathNotFound : *error;
    // An existing file (perhaps under an alias) is emptied; a new one gets the DOS name.
    std::string relative;
    auto existing = Resolve(file);
    if (auto* path = std::get_if<std::string>(&existing)) {
        auto entry = FindEntry(*this, file);
        if (auto* e = std::get_if<DirEntry>(&entry); e && (e->attributes & (attribute::kDirectory | attribute::kReadOnly)))
            return DosError::AccessDenied;
        relative = *path;
    } else {
        relative = Join(std::get<std::string>(parentPath), file.back());
    }
    mode_t mode = (attributes & attribute::kReadOnly) ? 0444 : 0644;
    return OpenRegularFile(rootFd_.Get(), confinement_, relative, O_RDWR | O_CREAT | O_TRUNC, mode, true, true);
}

DosError HostDirectoryDrive::Remove(const DosPath& file) {
    if (file.empty()) return DosError::AccessDenied;
    auto entry = FindEntry(*this, file);
    if (auto* error = std::get_if<DosError>(&entry)) return *error;
    if (std::get<DirEntry>(entry).attributes & (attribute::kDirectory | attribute::kReadOnly)) return DosError::AccessDenied;
    auto relative = Resolve(file);
    if (auto* error = std::get_if<DosError>(&relative)) return *error;
    const std::string& path = std::get<std::string>(relative);
    std::size_t slash = path.rfind('/');
    UniqueFd parent(OpenBeneath(rootFd_.Get(), slash == std::string::npos ? "" : path.substr(0, slash), O_PATH | O_DIRECTORY,
                                0, confinement_));
    if (parent.Get() < 0) return DosErrorFromErrno(-parent.Get(), DosError::PathNotFound);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return ::unlinkat(parent.Get(), name.c_str(), 0) == 0 ? DosError::None : DosErrorFromErrno(errno, DosError::AccessDenied);
}

DosError HostDirectoryDrive::SetAttributes(const DosPath& path, std::uint8_t attributes) {
    if (path.empty()) return DosError::AccessDenied;
    auto relative = Resolve(path);
    if (auto* error = std::get_if<DosError>(&relative)) return *error;
    UniqueFd fd(OpenBeneath(rootFd_.Get(), std::get<std::string>(relative), O_RDONLY | O_NONBLOCK, 0, confinement_));
    if (fd.Get() < 0) return DosErrorFromErrno(-fd.Get(), DosError::AccessDenied);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return DosErrorFromErrno(errno);
    mode_t mode = st.st_mode & 07777;
    mode = (attributes & attribute::kReadOnly) ? (mode & ~0222) : (mode | S_IWUSR);
    return ::fchmod(fd.Get(), mode) == 0 ? DosError::None : DosErrorFromErrno(errno, DosError::AccessDenied);
}

std::optional<std::string> HostDirectoryDrive::HostPathOf(const DosPath& directory) {
    auto relative = Resolve(directory);
    if (auto* path = std::get_if<std::string>(&relative)) return path->empty() ? path_ : path_ + "/" + *path;
    return std::nullopt;
}

std::optional<DosPath> HostDirectoryDrive::DosPathOf(const std::string& hostDirectory) {
    char root[PATH_MAX], target[PATH_MAX];
    if (!::realpath(path_.c_str(), root) || !::realpath(hostDirectory.c_str(), target)) return std::nullopt;
    std::string base = root, full = target;
    if (full == base) return DosPath{};
    if (base != "/") base += '/';
    if (full.compare(0, base.size(), base) != 0) return std::nullopt;
    DosPath dos;
    std::string relative;
    std::size_t start = base.size();
    while (start < full.size()) {
        std::size_t slash = full.find('/', start);
        if (slash == std::string::npos) slash = full.size();
        std::string name = full.substr(start, slash - start);
        start = slash + 1;
        auto listing = ListHost(relative);
        if (std::holds_alternative<DosError>(listing)) return std::nullopt;
        const auto& entries = std::get<std::vector<HostEntry>>(listing);
        auto found = std::find_if(entries.begin(), entries.end(), [&](const HostEntry& e) {
            return e.hostName == name && (e.dos.attributes & attribute::kDirectory);
        });
        if (found == entries.end()) return std::nullopt;
        dos.push_back(found->dos.name);
        relative = Join(relative, name);
    }
    return dos;
}

}  // namespace ravelton::platform
