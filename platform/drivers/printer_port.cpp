#include "platform/drivers/printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

constexpr int kCommandTimeoutMs = 10'000;

// Whether a job could be appended, without creating the file just to ask.
bool CanAppend(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != ENOENT) return false;
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string AppendToFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
    struct stat before {};
    ::fstat(fd, &before);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string why = std::strerror(errno);
            // Take back the part that did go in: a dump is printed whole or not at all.
            if (::ftruncate(fd, before.st_size) != 0) why += " (and the partial job could not be removed)";
            ::close(fd);
            return "cannot write " + path + ": " + why;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return "cannot write " + path + ": " + std::strerror(errno);
    return {};
}

// Runs the command without a shell with the bytes on its standard input. A socket stands in for
// the pipe so that a command that stops reading gives an error, not a signal, and a command that
// never reads cannot hang the machine.
std::string PipeToCommand(const std::vector<std::string>& command, const std::vector<std::uint8_t>& bytes) {
    if (command.empty()) return "no printer command";
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    if (spawned != 0) {
        ::close(sockets[0]);
        return "cannot run " + command[0] + ": " + std::strerror(spawned);
    }
    std::string error;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommandTimeoutMs);
    std::size_t done = 0;
    while (done < bytes.size() && error.empty()) {
        pollfd p{sockets[0], POLLOUT, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            error = command[0] + " did not take the job";
            break;
        }
        ssize_t n = ::send(sockets[0], bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) error = command[0] + " stopped reading: " + std::strerror(errno);
        else done += static_cast<std::size_t>(n);
    }
    ::close(sockets[0]);
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(child, &status, WNOHANG);
        if (r == child) break;
        if (r < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            if (error.empty()) error = command[0] + " did not finish";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (error.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        error = command[0] + " failed (" + (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status)) : "killed") + ")";
    return error;
}

bool Runnable(const std::vector<std::string>& command) {
    if (command.empty()) return false;
    const std::string& name = command[0];
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::uint8_t PrinterPort::Status() const {
    if (config_.fixedStatus) return *config_.fixedStatus;
    switch (config_.kind) {
        case PrinterConfig::Kind::Absent:
        case PrinterConfig::Kind::None:
            return 0x00;  // nothing selected
        case PrinterConfig::Kind::File:
            return CanAppend(config_.path) ? kNotBusy | kSelected : kSelected | kOutOfPaper | kIoError;
        case PrinterConfig::Kind::Command:
            return Runnable(config_.command) ? kNotBusy | kSelected : kSelected | kIoError;
    }
    return 0;
}

std::uint8_t PrinterPort::SendByte(std::uint8_t byte) {
    std::uint8_t status = Status();
    if ((status & (kSelected | kNotBusy)) != (kSelected | kNotBusy) || (status & (kIoError | kOutOfPaper))) return status;
    job_.push_back(byte);
    return status;
}

std::string PrinterPort::Deliver(const std::vector<std::uint8_t>& bytes) const {
    switch (config_.kind) {
        case PrinterConfig::Kind::File: return AppendToFile(config_.path, bytes);
        case PrinterConfig::Kind::Command: return PipeToCommand(config_.command, bytes);
        default: return "no printer";
    }
}

std::string PrinterPort::FinishJob() {
    std::vector<std::uint8_t> job = std::move(job_);
    job_.clear();
    if (job.empty()) return {};
    return Deliver(job);
}

}  // namespace ravelton::platform
