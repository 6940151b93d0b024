#pragma once
// What the window benchmarks share: the picture a headless run of the same input shows, the
// Xvfb screen read straight from the server's frame buffer, and a process's counters in /proc.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/machine_config.h"

namespace ravelton::bench {

// The 640x480 picture (0xRRGGBB) the whole program shows headless after the script.
std::vector<std::uint32_t> HeadlessPicture(const platform::MachineConfig& config, const std::string& script);

// The Xvfb server's frame buffer file mapped into this process: reading a pixel costs no request
// to the server and sees what it shows at this moment.
class MappedScreen {
public:
    explicit MappedScreen(const std::string& path);
    ~MappedScreen();
    MappedScreen(const MappedScreen&) = delete;
    MappedScreen& operator=(const MappedScreen&) = delete;

    bool Ready() const { return pixels_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t At(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_) + static_cast<std::size_t>(x)] & 0xFFFFFF;
    }
    // How many of the picture's pixels (every `step`th of them) differ from the screen at
    // (left, top), scaled by a whole factor; the first and last screen pixel of each scaled
    // pixel are compared.
    int Differences(const std::vector<std::uint32_t>& picture, int left, int top, int scale, int step = 1) const;

private:
    void* map_ = nullptr;
    std::size_t size_ = 0;
    const std::uint32_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0, stride_ = 0;
};

// A process's counters, summed over all its threads.
struct ProcessCounters {
    long long contextSwitches = 0;  // voluntary and involuntary: each is one wake-up or preemption
    double cpuSeconds = 0;          // time on a CPU
    int threads = 0;
};
std::optional<ProcessCounters> CountersOf(pid_t pid);
// A line of /proc/PID/status in kB (VmHWM, VmRSS), or -1.
long long StatusKilobytes(pid_t pid, const std::string& field);
// The shared objects mapped into the process, by file name.
std::vector<std::string> LoadedLibraries(pid_t pid);

}  // namespace ravelton::bench

#include "tests/support/child_process.h"
#include "tests/support/xvfb_display.h"

namespace ravelton::bench {

// One user action, as xdotool gives it to the window and as a headless script line.
struct Step {
    std::vector<std::string> xdotool;  // "key F1", "click 600 400": positions in 640x480
    std::string script;
};
Step Key(const std::string& xdotoolName, const std::string& scriptName);
Step Click(int x, int y);

// Ravelton started in a window on a virtual desktop of its own (1920x1080, so the window gets
// the scale of 2), driven as a user would and watched from outside.
class WindowSession {
public:
    struct Options {
        std::string directory;               // drive C: and the current directory
        std::vector<std::string> arguments;  // more launcher options
        std::map<std::string, std::optional<std::string>> environment;
    };
    explicit WindowSession(const Options& options);
    ~WindowSession();

    // Empty when the window came up; else why not.
    const std::string& Problem() const { return problem_; }
    pid_t Pid() const { return ravelton_ ? ravelton_->Pid() : -1; }
    bool Running() { return ravelton_ && ravelton_->Running(); }
    // Gives the steps to the window and waits (at most 10 s) until it shows what the headless
    // run of the steps so far shows; false when it does not.
    bool Do(const std::vector<Step>& steps, bool checkPicture = true);
    void End();

private:
    Options options_;
    platform::MachineConfig config_;
    std::unique_ptr<testing::XvfbDisplay> display_;
    std::unique_ptr<MappedScreen> screen_;
    std::unique_ptr<testing::ChildProcess> ravelton_;
    std::string window_, problem_, script_;
    int left_ = 0, top_ = 0, scale_ = 1;
};

}  // namespace ravelton::bench
