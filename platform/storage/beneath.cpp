#include "platform/storage/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace ravelton::platform {
namespace {

// Without openat2: walk the path one component at a time and refuse every symlink.
int OpenByWalking(int rootFd, const std::string& relative, int flags, mode_t mode) {
    if (relative.empty()) {
        int fd = ::openat(rootFd, ".", flags | O_CLOEXEC, mode);
        return fd < 0 ? -errno : fd;
    }
    int dir = ::dup(rootFd);
    if (dir < 0) return -errno;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = relative.find('/', start);
        std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            ::close(dir);
            return -EXDEV;
        }
        bool last = slash == std::string::npos;
        int fd = last ? ::openat(dir, part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode)
                      : ::openat(dir, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int saved = errno;
        ::close(dir);
        if (fd < 0) return -saved;
        if (last) return fd;
        dir = fd;
        start = slash + 1;
    }
}

}  // namespace

int OpenBeneath(int rootFd, const std::string& relative, int flags, mode_t mode, Confinement confinement) {
    if (confinement == Confinement::Walk) return OpenByWalking(rootFd, relative, flags, mode);
    open_how how{};
    how.flags = static_cast<__u64>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const char* path = relative.empty() ? "." : relative.c_str();
    long fd = ::syscall(SYS_openat2, rootFd, path, &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno == ENOSYS) return OpenByWalking(rootFd, relative, flags, mode);
    return -errno;
}

}  // namespace ravelton::platform
