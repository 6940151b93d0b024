#include "platform/storage/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>

namespace ravelton::platform {
namespace {

constexpr int kMaxLinks = 40;  // as many as the kernel follows in one path

// The names still to walk, the next one at the back.
class Pending {
public:
    explicit Pending(std::string_view path) { Prepend(path); }
    // A symlink's target goes before the names after the link.
    void Prepend(std::string_view path) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (;;) {
            std::size_t slash = path.find('/', start);
            parts.emplace_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        for (auto part = parts.rbegin(); part != parts.rend(); ++part) names_.push_back(std::move(*part));
    }
    // Drops the "." and empty names next in line; true when there were any.
    bool SkipSelf() {
        bool skipped = false;
        while (!names_.empty() && (names_.back().empty() || names_.back() == ".")) {
            names_.pop_back();
            skipped = true;
        }
        return skipped;
    }
    bool Empty() const { return names_.empty(); }
    std::string Take() {
        std::string name = std::move(names_.back());
        names_.pop_back();
        return name;
    }

private:
    std::vector<std::string> names_;
};

// The directories walked into below the root, closed at the end.
class Walked {
public:
    explicit Walked(int rootFd) : root_(rootFd) {}
    Walked(const Walked&) = delete;
    Walked& operator=(const Walked&) = delete;
    ~Walked() {
        for (int fd : fds_) ::close(fd);
    }
    int Current() const { return fds_.empty() ? root_ : fds_.back(); }
    void Enter(int fd) { fds_.push_back(fd); }
    // "..": false at the root, which nothing climbs above.
    bool Leave() {
        if (fds_.empty()) return false;
        ::close(fds_.back());
        fds_.pop_back();
        return true;
    }

private:
    int root_;
    std::vector<int> fds_;
};

// The target of the symlink open as `fd` (O_PATH | O_NOFOLLOW), which is closed.
Expected<std::string, HostError> TakeLinkTarget(int fd) {
    char text[PATH_MAX];
    ssize_t length = ::readlinkat(fd, "", text, sizeof text);
    HostError saved = LastHostError();
    ::close(fd);
    if (length < 0) return Fail(saved);
    if (static_cast<std::size_t>(length) == sizeof text) return Fail(HostError{ENAMETOOLONG});
    return std::string(text, static_cast<std::size_t>(length));
}

bool IsLink(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISLNK(st.st_mode);
}

// Without openat2: walk the path one name at a time, never letting the kernel follow a
// symlink. A symlink's target is walked in its place, from the directory holding it, so a
// link that stays inside works as with openat2, and an absolute one or one whose ".." climbs
// above the root is refused the same way.
Expected<UniqueFd, HostError> OpenByWalking(int rootFd, const std::string& relative, int flags, mode_t mode) {
    if (!relative.empty() && relative.front() == '/') return Fail(HostError{EXDEV});
    Pending pending(relative);
    Walked walked(rootFd);
    int links = 0;
    // Splices the link's target in, or says why it cannot be followed.
    auto follow = [&](int linkFd, bool directoryAfter) -> Expected<void, HostError> {
        std::string target = TRY(TakeLinkTarget(linkFd));
        if (++links > kMaxLinks) return Fail(HostError{ELOOP});
        if (target.empty()) return Fail(HostError{ENOENT});
        if (target.front() == '/') return Fail(HostError{EXDEV});
        if (directoryAfter) pending.Prepend("");
        pending.Prepend(target);
        return {};
    };
    for (;;) {
        pending.SkipSelf();
        if (pending.Empty()) {
            UniqueFd fd(::openat(walked.Current(), ".", flags | O_CLOEXEC, mode));
            if (!fd) return Fail(LastHostError());
            return fd;
        }
        std::string name = pending.Take();
        if (name == "..") {
            if (!walked.Leave()) return Fail(HostError{EXDEV});
            continue;
        }
        bool directoryAfter = pending.SkipSelf();  // "name/" must be a directory
        if (!pending.Empty()) {
            int fd = ::openat(walked.Current(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) return Fail(LastHostError());
            struct stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
                if (S_ISLNK(st.st_mode)) {
                    TRY(follow(fd, directoryAfter));
                    continue;
                }
                ::close(fd);
                return Fail(HostError{ENOTDIR});
            }
            walked.Enter(fd);
            continue;
        }
        int lastFlags = flags | O_NOFOLLOW | O_CLOEXEC | (directoryAfter ? O_DIRECTORY : 0);
        int fd = ::openat(walked.Current(), name.c_str(), lastFlags, mode);
        bool mayFollow = !(flags & O_NOFOLLOW);
        if (fd >= 0) {
            // O_NOFOLLOW opens a symlink itself only with O_PATH.
            if (!(flags & O_PATH) || !mayFollow || !IsLink(fd)) return UniqueFd(fd);
            TRY(follow(fd, directoryAfter));
            continue;
        }
        // A symlink answers ELOOP, or ENOTDIR when a directory was asked for: look at it.
        HostError saved = LastHostError();
        if (!mayFollow || (saved.code != ELOOP && saved.code != ENOTDIR)) return Fail(saved);
        int link = ::openat(walked.Current(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (link < 0) return Fail(saved);
        if (!IsLink(link)) {
            ::close(link);
            return Fail(saved);
        }
        TRY(follow(link, directoryAfter));
    }
}

}  // namespace

Expected<UniqueFd, HostError> OpenBeneath(int rootFd, const std::string& relative, int flags, mode_t mode,
                                          Confinement confinement) {
    if (confinement == Confinement::Walk) return OpenByWalking(rootFd, relative, flags, mode);
    open_how how{};
    how.flags = static_cast<__u64>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const char* path = relative.empty() ? "." : relative.c_str();
    long fd = ::syscall(SYS_openat2, rootFd, path, &how, sizeof how);
    if (fd >= 0) return UniqueFd(static_cast<int>(fd));
    if (errno == ENOSYS) return OpenByWalking(rootFd, relative, flags, mode);
    return Fail(LastHostError());
}

Confinement UsableConfinement(int rootFd, Confinement wanted) {
    if (wanted == Confinement::Walk) return wanted;
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, rootFd, ".", &how, sizeof how);
    if (fd >= 0) {
        ::close(static_cast<int>(fd));
        return Confinement::Kernel;
    }
    // An old kernel has no openat2; a container's system-call filter may answer EPERM instead.
    return errno == ENOSYS || errno == EPERM ? Confinement::Walk : Confinement::Kernel;
}

}  // namespace ravelton::platform
