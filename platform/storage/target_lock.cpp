#include "platform/storage/target_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace ravelton::platform {

Expected<void, HostError> TargetLock::Take(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Fail(LastHostError());
    // Another descriptor of the file held already (a second drive on it) is covered by that lock.
    if (held_ && device_ == static_cast<std::uint64_t>(st.st_dev) && inode_ == static_cast<std::uint64_t>(st.st_ino)) return {};
    Release();
    UniqueFd own(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!own) return Fail(LastHostError());
    while (::flock(own.Get(), LOCK_EX) != 0)
        if (errno != EINTR) return Fail(LastHostError());
    held_ = std::move(own);
    device_ = static_cast<std::uint64_t>(st.st_dev);
    inode_ = static_cast<std::uint64_t>(st.st_ino);
    return {};
}

bool IsFileAt(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

void TargetLock::Release() {
    if (!held_) return;
    // The target's own descriptors share the open file: closing this one alone would keep the lock.
    ::flock(held_.Get(), LOCK_UN);
    held_.Reset();
}

}  // namespace ravelton::platform
