#include "platform/shell/host_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

namespace ravelton::platform {
namespace {

constexpr auto kWriteLimit = std::chrono::milliseconds(500);
constexpr std::size_t kReadLimit = 1 << 16;  // a program that never stops writing still lets the keys in
constexpr auto kHangUpLimit = std::chrono::milliseconds(2000);
constexpr int kSignalsToDefault[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU};

// The terminal's master side, and the name of its slave side.
struct Terminal {
    UniqueFd master;
    std::string slave;
};

Expected<Terminal, std::string> OpenTerminal() {
    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    char name[128];
    if (!master || ::grantpt(master.Get()) != 0 || ::unlockpt(master.Get()) != 0 ||
        ::ptsname_r(master.Get(), name, sizeof name) != 0)
        return Fail(std::string("no pseudo-terminal: ") + std::strerror(errno));
    ::fcntl(master.Get(), F_SETFL, ::fcntl(master.Get(), F_GETFL) | O_NONBLOCK);
    return Terminal{std::move(master), name};
}

// The spawn's attributes and file actions, released however the spawn goes.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

}  // namespace

Expected<std::unique_ptr<HostShell>, std::string> HostShell::Start(const Options& options) {
    auto [master, slave] = TRY(OpenTerminal());
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    ::ioctl(master.Get(), TIOCSWINSZ, &size);
    termios modes{};
    if (::tcgetattr(master.Get(), &modes) == 0) {
        modes.c_iflag |= IUTF8;  // Backspace takes back a whole character
        ::tcsetattr(master.Get(), TCSANOW, &modes);
    }

    SpawnSetup setup;
    // A session of its own, so the terminal becomes its controlling terminal when it opens it.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : kSignalsToDefault) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addchdir_np(&setup.actions, options.directory.c_str());
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, slave.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, STDIN_FILENO, STDERR_FILENO);

    std::vector<char*> argv{const_cast<char*>(options.program.c_str()), nullptr};
    std::vector<char*> envp;
    for (const std::string& entry : options.environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    int spawned = ::posix_spawn(&pid, options.program.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
    if (spawned != 0) return Fail("cannot run " + options.program + ": " + std::strerror(spawned));
    return std::unique_ptr<HostShell>(new HostShell(std::move(master), pid));
}

HostShell::HostShell(UniqueFd master, int pid)
    : master_(std::move(master)),
      ended_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))),  // the C library's call is not declared for C++
      wake_(::epoll_create1(EPOLL_CLOEXEC)),
      pid_(pid) {
    epoll_event readable{};
    readable.events = EPOLLIN;
    // A set without the terminal is of no use; one without the process still serves.
    if (wake_ && ::epoll_ctl(wake_.Get(), EPOLL_CTL_ADD, master_.Get(), &readable) != 0) wake_.Reset();
    if (wake_ && ended_) ::epoll_ctl(wake_.Get(), EPOLL_CTL_ADD, ended_.Get(), &readable);
}

HostShell::~HostShell() { HangUp(); }

void HostShell::Write(std::string_view bytes) {
    auto deadline = std::chrono::steady_clock::now() + kWriteLimit;
    while (!bytes.empty()) {
        ssize_t n = ::write(master_.Get(), bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;  // the terminal is gone
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd p{master_.Get(), POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
}

std::string HostShell::Read(std::chrono::milliseconds wait) {
    std::string out;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(master_.Get(), buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
            if (out.size() >= kReadLimit) return out;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN: nothing more now; EIO: every program on the terminal has closed it.
        if (!out.empty() || wait.count() <= 0 || (n < 0 && errno != EAGAIN)) return out;
        pollfd p{master_.Get(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0 || !(p.revents & POLLIN)) return out;
        wait = std::chrono::milliseconds(0);
    }
}

void HostShell::Reaped(int status) {
    running_ = false;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

bool HostShell::Running() {
    if (!running_) return false;
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) Reaped(status);
    else if (r < 0 && errno == ECHILD) running_ = false;
    return running_;
}

bool HostShell::ShellInForeground() const { return ::tcgetpgrp(master_.Get()) == pid_; }

std::optional<std::string> HostShell::WorkingDirectory() const {
    std::string link = "/proc/" + std::to_string(pid_) + "/cwd";
    char target[PATH_MAX];
    ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return std::nullopt;
    return std::string(target, static_cast<std::size_t>(n));
}

void HostShell::HangUp() {
    if (!Running()) return;
    ::kill(pid_, SIGHUP);
    auto deadline = std::chrono::steady_clock::now() + kHangUpLimit;
    while (Running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_) Reaped(status);
            running_ = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace ravelton::platform
