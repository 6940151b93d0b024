#pragma once
// Another program run by a test or benchmark, with its own environment and output files.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ravelton::testing {

class ChildProcess {
public:
    struct Options {
        std::map<std::string, std::optional<std::string>> environment;  // nullopt: unset it
        std::string stdoutPath = "/dev/null";
        std::string stderrPath = "/dev/null";
    };

    // Starts argv[0] (looked up in PATH). Running() is false when it could not be started.
    ChildProcess(const std::vector<std::string>& argv, const Options& options);
    ~ChildProcess();  // kills it if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // The exit code once it has ended within the timeout (128 + N when killed by signal N;
    // 127 when it could not be started), else nullopt.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    void Signal(int signal);
    // User plus system CPU time it has used so far, from /proc.
    std::optional<double> CpuSeconds() const;

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// Runs a program to its end (at most the timeout) and returns its exit code and standard output.
struct Finished {
    int exitCode = -1;
    std::string output;
};
Finished RunToEnd(const std::vector<std::string>& argv, const ChildProcess::Options& options,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Reads a whole file; empty when it cannot be read.
std::string ReadText(const std::string& path);

}  // namespace ravelton::testing
