#include "platform/devices/printer_sinks.h"

#include "platform/host/unique_fd.h"
#include "platform/machine/end_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace ravelton::platform {
namespace {

using Clock = std::chrono::steady_clock;

int MsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Writes every byte to a non-blocking descriptor, waiting for room at most kSinkStallMs at a time.
Expected<void, std::string> WriteAll(int fd, std::span<const std::uint8_t> bytes, bool socket, const std::string& name) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = socket ? ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                           : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // A terminal signal ends the wait too: the run is to end within a second.
            pollfd p[] = {{fd, POLLOUT, 0}, {EndSignals::WakeFd(), POLLIN, 0}};
            if (::poll(p, 2, kSinkStallMs) <= 0 || p[1].revents != 0) return Fail(name + " did not take the job");
            continue;
        }
        if (n < 0 && errno == EPIPE) return Fail(name + " stopped reading");
        return Fail("cannot write " + name + ": " + std::strerror(n < 0 ? errno : EIO));
    }
    return {};
}

// Whether a regular file may still grow: the file-size limit and the file system's free space.
bool HasRoom(int fd, const struct stat& st) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(st.st_size) >= limit.rlim_cur)
        return false;
    struct statvfs fs {};
    return ::fstatvfs(fd, &fs) != 0 || fs.f_bavail > 0;
}

bool DirectoryTakesNewFile(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

SinkState FileSinkState(const std::string& path) {
    // Non-blocking, so a FIFO without a reader or a device that does not answer cannot hold us up.
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file) {
        if (errno == ENOENT) return DirectoryTakesNewFile(path) ? SinkState::Ready : SinkState::Failing;
        return errno == ENXIO || errno == EAGAIN ? SinkState::Busy : SinkState::Failing;
    }
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) return SinkState::Failing;
    if (S_ISREG(st.st_mode)) return HasRoom(file.Get(), st) ? SinkState::Ready : SinkState::Failing;
    pollfd p{file.Get(), POLLOUT, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP)) ? SinkState::Ready
                                                                                                : SinkState::Busy;
}

SinkState CommandSinkState(const std::vector<std::string>& command) {
    if (command.empty()) return SinkState::Failing;
    const std::string& name = command[0];
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? SinkState::Ready : SinkState::Failing;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return SinkState::Ready;
        start = end + 1;
    }
    return SinkState::Failing;
}

Expected<void, std::string> AppendToFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    if (!file) {
        if (errno == ENXIO) return Fail(path + " has no reader");
        return Fail("cannot open " + path + ": " + std::strerror(errno));
    }
    struct stat before {};
    if (::fstat(file.Get(), &before) != 0) return Fail("cannot write " + path + ": " + std::strerror(errno));
    auto written = WriteAll(file.Get(), bytes, false, path);
    // Take back the part that did go in: a dump is printed whole or not at all. A FIFO or a
    // device cannot take bytes back.
    if (!written && S_ISREG(before.st_mode) && ::ftruncate(file.Get(), before.st_size) != 0)
        return Fail(written.error() + " (and the partial job could not be removed)");
    if (auto closed = file.Close(); !closed && written)
        return Fail("cannot write " + path + ": " + std::strerror(closed.error().code));
    return written;
}

// Runs the command without a shell with the bytes on its standard input. A socket stands in for
// the pipe: a command that stops reading gives an error, not a signal, and one that ends with
// part of the job unread resets the connection, so that is seen too.
Expected<void, std::string> PipeToCommand(const std::vector<std::string>& command, std::span<const std::uint8_t> bytes) {
    if (command.empty()) return Fail(std::string("no printer command"));
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return Fail(std::string(std::strerror(errno)));
    UniqueFd ours(sockets[0]), theirs(sockets[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.Get(), STDIN_FILENO);
    // The machine ignores these signals to see them as write errors; the command gets them back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    theirs.Reset();  // only the command holds its end now
    if (spawned != 0) return Fail("cannot run " + command[0] + ": " + std::strerror(spawned));

    auto written = WriteAll(ours.Get(), bytes, true, command[0]);
    ::shutdown(ours.Get(), SHUT_WR);  // the end of the job
    int status = 0;
    auto deadline = Clock::now() + std::chrono::milliseconds(kSinkStallMs);
    for (;;) {
        pid_t r = ::waitpid(child, &status, WNOHANG);
        if (r == child) break;
        if (r < 0 && errno != EINTR) break;
        if (MsUntil(deadline) == 0 || EndSignals::Raised()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            if (!written) return written;
            return Fail(command[0] + " did not finish");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    TRY(std::move(written));
    int reset = 0;
    socklen_t size = sizeof reset;
    if (::getsockopt(ours.Get(), SOL_SOCKET, SO_ERROR, &reset, &size) == 0 && reset != 0)
        return Fail(command[0] + " ended before reading the whole job");
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return Fail(command[0] + " failed (" +
                    (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status)) : "killed") + ")");
    return {};
}

}  // namespace ravelton::platform
