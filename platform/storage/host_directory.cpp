#include "platform/storage/host_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/storage/beneath.h"
#include "platform/storage/host_errors.h"
#include "platform/storage/host_file.h"
#include "platform/storage/host_listing.h"
#include "platform/storage/short_names.h"

namespace ravelton::platform {
namespace {

std::string Join(const std::string& dir, std::string_view name) {
    return dir.empty() ? std::string(name) : dir + "/" + std::string(name);
}

// Opens a host file for a handle; anything but a regular file (a FIFO could block for ever) is
// refused before it is read from.
Expected<std::unique_ptr<HostFile>, DosError> OpenRegularFile(int rootFd, Confinement confinement, const std::string& relative,
                                                              int flags, mode_t mode, bool canRead, bool canWrite) {
    auto opened = OpenBeneath(rootFd, relative, flags | O_NONBLOCK, mode, confinement);
    if (!opened) return Fail(DosErrorFromHost(opened.error(), DosError::AccessDenied));
    UniqueFd fd = std::move(*opened);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return Fail(DosError::AccessDenied);
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<HostFile>(std::move(fd), canRead, canWrite);
}

}  // namespace

Expected<std::unique_ptr<HostDirectoryDrive>, std::string> HostDirectoryDrive::Attach(const std::string& path,
                                                                                      Confinement confinement,
                                                                                      std::shared_ptr<WriteJournal> journal,
                                                                                      std::shared_ptr<TargetLock> lock) {
    UniqueFd fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return Fail("cannot open directory " + path + ": " + std::strerror(errno));
    Confinement usable = UsableConfinement(fd.Get(), confinement);
    char real[PATH_MAX];
    std::string realRoot = ::realpath(path.c_str(), real) ? std::string(real) : path;
    return std::unique_ptr<HostDirectoryDrive>(
        new HostDirectoryDrive(path, std::move(fd), usable, std::move(journal), std::move(lock), std::move(realRoot)));
}

Expected<std::unique_ptr<OpenFile>, DosError> HostDirectoryDrive::OpenHost(const std::string& relative, int flags, mode_t mode,
                                                                           bool canRead, bool canWrite) {
    Expected<std::unique_ptr<HostFile>, DosError> opened = Fail(DosError::AccessDenied);
    // A journaled write first reads the bytes it replaces, so a file opened for writing only is
    // opened for reading too where the host allows it.
    if (journal_ && (flags & O_ACCMODE) == O_WRONLY)
        opened = OpenRegularFile(rootFd_.Get(), confinement_, relative, (flags & ~O_ACCMODE) | O_RDWR, mode, canRead, canWrite);
    if (!opened) opened = OpenRegularFile(rootFd_.Get(), confinement_, relative, flags, mode, canRead, canWrite);
    std::unique_ptr<HostFile> file = TRY(std::move(opened));
    if (journal_) file->Journal(journal_, realRoot_ == "/" ? "/" + relative : realRoot_ + "/" + relative);
    if (lock_) file->LockWith(lock_);
    return std::unique_ptr<OpenFile>(std::move(file));
}

Expected<std::string, DosError> HostDirectoryDrive::Resolve(const DosPath& path) {
    std::string relative;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const std::unique_ptr<HostListing> listing = TRY(HostListing::Read(rootFd_.Get(), confinement_, relative, false));
        const auto& entries = listing->Entries();
        auto found =
            std::find_if(entries.begin(), entries.end(), [&](const HostListing::Entry& e) { return e.dos.name == path[i]; });
        bool last = i + 1 == path.size();
        if (found == entries.end()) return Fail(last ? DosError::FileNotFound : DosError::PathNotFound);
        if (!last && !(found->dos.attributes & attribute::kDirectory)) return Fail(DosError::PathNotFound);
        relative = Join(relative, found->hostName);
    }
    return relative;
}

Expected<std::unique_ptr<DirectoryListing>, DosError> HostDirectoryDrive::List(const DosPath& directory) {
    auto relative = Resolve(directory);
    if (!relative) return Fail(relative.error() == DosError::FileNotFound ? DosError::PathNotFound : relative.error());
    return TRY(HostListing::Read(rootFd_.Get(), confinement_, *relative, !directory.empty()));
}

Expected<std::unique_ptr<OpenFile>, DosError> HostDirectoryDrive::Open(const DosPath& file, OpenMode mode) {
    if (file.empty()) return Fail(DosError::AccessDenied);
    const DirEntry dos = TRY(FindEntry(*this, file));
    if (dos.attributes & attribute::kDirectory) return Fail(DosError::AccessDenied);
    if (mode != OpenMode::Read && (dos.attributes & attribute::kReadOnly)) return Fail(DosError::AccessDenied);
    const std::string relative = TRY(Resolve(file));
    int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
    return OpenHost(relative, flags, 0, mode != OpenMode::Write, mode != OpenMode::Read);
}

Expected<std::unique_ptr<OpenFile>, DosError> HostDirectoryDrive::Create(const DosPath& file, std::uint8_t attributes) {
    if (file.empty() || !IsShortName(file.back())) return Fail(DosError::PathNotFound);
    DosPath parent(file.begin(), file.end() - 1);
    auto parentPath = Resolve(parent);
    if (!parentPath) return Fail(parentPath.error() == DosError::FileNotFound ? DosError::PathNotFound : parentPath.error());
    // An existing file (perhaps under an alias) is emptied; a new one gets the DOS name.
    std::string relative;
    if (auto existing = Resolve(file)) {
        auto entry = FindEntry(*this, file);
        if (entry && (entry->attributes & (attribute::kDirectory | attribute::kReadOnly))) return Fail(DosError::AccessDenied);
        relative = *existing;
    } else {
        relative = Join(*parentPath, file.back());
    }
    mode_t mode = (attributes & attribute::kReadOnly) ? 0444 : 0644;
    return OpenHost(relative, O_RDWR | O_CREAT | O_TRUNC, mode, true, true);
}

Expected<void, DosError> HostDirectoryDrive::Remove(const DosPath& file) {
    if (file.empty()) return Fail(DosError::AccessDenied);
    const DirEntry entry = TRY(FindEntry(*this, file));
    if (entry.attributes & (attribute::kDirectory | attribute::kReadOnly)) return Fail(DosError::AccessDenied);
    const std::string path = TRY(Resolve(file));
    std::size_t slash = path.rfind('/');
    auto parent = OpenBeneath(rootFd_.Get(), slash == std::string::npos ? "" : path.substr(0, slash), O_PATH | O_DIRECTORY, 0,
                              confinement_);
    if (!parent) return Fail(DosErrorFromHost(parent.error(), DosError::PathNotFound));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (::unlinkat(parent->Get(), name.c_str(), 0) != 0) return Fail(DosErrorFromHost(LastHostError(), DosError::AccessDenied));
    return {};
}

Expected<void, DosError> HostDirectoryDrive::SetAttributes(const DosPath& path, std::uint8_t attributes) {
    if (path.empty()) return Fail(DosError::AccessDenied);
    const std::string relative = TRY(Resolve(path));
    auto opened = OpenBeneath(rootFd_.Get(), relative, O_RDONLY | O_NONBLOCK, 0, confinement_);
    if (!opened) return Fail(DosErrorFromHost(opened.error(), DosError::AccessDenied));
    UniqueFd fd = std::move(*opened);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return Fail(DosErrorFromHost(LastHostError()));
    mode_t mode = st.st_mode & 07777;
    mode = (attributes & attribute::kReadOnly) ? (mode & ~0222) : (mode | S_IWUSR);
    if (::fchmod(fd.Get(), mode) != 0) return Fail(DosErrorFromHost(LastHostError(), DosError::AccessDenied));
    return {};
}

std::optional<std::string> HostDirectoryDrive::HostPathOf(const DosPath& directory) {
    auto relative = Resolve(directory);
    if (!relative) return std::nullopt;
    return relative->empty() ? path_ : path_ + "/" + *relative;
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
        const bool last = slash == full.size();
        auto listing = HostListing::Read(rootFd_.Get(), confinement_, relative, false);
        if (!listing) return std::nullopt;
        const auto& entries = (*listing)->Entries();
        auto found = std::find_if(entries.begin(), entries.end(), [&](const HostListing::Entry& e) {
            return e.hostName == name && (last || (e.dos.attributes & attribute::kDirectory));
        });
        if (found == entries.end()) return std::nullopt;
        dos.push_back(found->dos.name);
        relative = Join(relative, name);
    }
    return dos;
}

}  // namespace ravelton::platform
