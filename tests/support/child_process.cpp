#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace ravelton::testing {
namespace {

int CodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void Redirect(const char* path, int fd) {
    int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) _exit(127);
    dup2(file, fd);
    close(file);
}

// This process's environment with the changes applied, as NAME=VALUE texts.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        if (!changes.contains(text.substr(0, text.find('=')))) result.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value) result.push_back(name + "=" + *value);
    return result;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options) {
    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<std::string> argTexts = argv, envTexts = EnvironmentWith(options.environment);
    std::vector<char*> args = Pointers(argTexts), env = Pointers(envTexts);
    pid_ = fork();
    if (pid_ != 0) return;
    // A test runner may ignore these; the child gets the defaults a terminal gives.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    Redirect(options.stdoutPath.c_str(), 1);
    Redirect(options.stderrPath.c_str(), 2);
    execvpe(args[0], args.data(), env.data());
    _exit(127);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exitCode_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ChildProcess::Running() { return pid_ > 0 && !Wait(std::chrono::milliseconds(0)); }

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (exitCode_ || pid_ <= 0) return exitCode_;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exitCode_ = CodeOf(status);
            return exitCode_;
        }
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::Signal(int number) {
    if (pid_ > 0 && !exitCode_) kill(pid_, number);
}

std::optional<double> ChildProcess::CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name in parentheses, which may hold blanks: state is the 3rd.
    auto close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Finished RunToEnd(const std::vector<std::string>& argv, const ChildProcess::Options& options, std::chrono::milliseconds timeout) {
    char pattern[] = "/tmp/ravelton-run-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    ChildProcess::Options withOutput = options;
    withOutput.stdoutPath = pattern;
    ChildProcess child(argv, withOutput);
    Finished finished;
    finished.exitCode = child.Wait(timeout).value_or(-1);
    finished.output = ReadText(pattern);
    unlink(pattern);
    return finished;
}

}  // namespace ravelton::testing
