#include "bench/window_watch.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <variant>

#include "app/program.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "tests/support/built_machine.h"

namespace ravelton::bench {
namespace {

std::uint32_t Big32(const unsigned char* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | std::uint32_t{at[3]};
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::vector<std::uint32_t> HeadlessPicture(const platform::MachineConfig& config, const std::string& script) {
    auto parsed = platform::ParseScript(script);
    platform::HeadlessFrontend frontend(parsed.value());
    platform::Trace trace;
    auto machineBuilt = ravelton::testing::BuiltMachine(config, frontend, trace);
    platform::Machine& machine = *machineBuilt;
    try {
        Program(machine).Run();
    } catch (const platform::ProgramTerminated&) {
    } catch (const platform::ScriptExhausted&) {}
    machine.PresentNow();
    return frontend.Picture();
}

MappedScreen::MappedScreen(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size > 100) {
        size_ = static_cast<std::size_t>(info.st_size);
        map_ = mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
        if (map_ == MAP_FAILED) map_ = nullptr;
    }
    close(fd);
    if (!map_) return;
    // An X window dump: a big-endian header and colour map, then 32-bit pixels.
    const auto* bytes = static_cast<const unsigned char*>(map_);
    const std::uint32_t headerSize = Big32(bytes), width = Big32(bytes + 16), height = Big32(bytes + 20),
                        bitsPerPixel = Big32(bytes + 44), bytesPerLine = Big32(bytes + 48), colours = Big32(bytes + 76);
    const std::size_t start = headerSize + std::size_t{colours} * 12;
    if (bitsPerPixel != 32 || start % 4 != 0 || start + std::size_t{bytesPerLine} * height > size_) return;
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    stride_ = static_cast<int>(bytesPerLine / 4);
    pixels_ = reinterpret_cast<const std::uint32_t*>(bytes + start);
}

MappedScreen::~MappedScreen() {
    if (map_) munmap(map_, size_);
}

int MappedScreen::Differences(const std::vector<std::uint32_t>& picture, int left, int top, int scale, int step) const {
    if (left < 0 || top < 0 || left + 640 * scale > width_ || top + 480 * scale > height_) return 640 * 480;
    int wrong = 0;
    for (int i = 0; i < 640 * 480; i += step) {
        const int x = i % 640, y = i / 640;
        const std::uint32_t want = picture[static_cast<std::size_t>(i)];
        if (At(left + x * scale, top + y * scale) != want ||
            At(left + x * scale + scale - 1, top + y * scale + scale - 1) != want)
            ++wrong;
    }
    return wrong;
}

std::optional<ProcessCounters> CountersOf(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    ProcessCounters counters;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::istringstream status(Slurp((task.path() / "status").string()));
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
                counters.contextSwitches += std::stoll(line.substr(line.find(':') + 1));
        }
        // Nanoseconds on a CPU, the first field.
        std::istringstream schedstat(Slurp((task.path() / "schedstat").string()));
        long long nanoseconds = 0;
        schedstat >> nanoseconds;
        counters.cpuSeconds += static_cast<double>(nanoseconds) / 1e9;
        ++counters.threads;
    }
    if (ec || counters.threads == 0) return std::nullopt;
    return counters;
}

long long StatusKilobytes(pid_t pid, const std::string& field) {
    std::istringstream status(Slurp("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":")) return std::stoll(line.substr(field.size() + 1));
    return -1;
}

std::vector<std::string> LoadedLibraries(pid_t pid) {
    std::istringstream maps(Slurp("/proc/" + std::to_string(pid) + "/maps"));
    std::set<std::string> names;
    for (std::string line; std::getline(maps, line);) {
        auto slash = line.find('/');
        if (slash == std::string::npos) continue;
        std::string name = std::filesystem::path(line.substr(slash)).filename().string();
        if (name.find(".so") != std::string::npos) names.insert(name);
    }
    return {names.begin(), names.end()};
}

}  // namespace ravelton::bench

namespace ravelton::bench {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

Step Key(const std::string& xdotoolName, const std::string& scriptName) {
    return {{"key", xdotoolName}, "key " + scriptName + "\n"};
}

Step Click(int x, int y) {
    return {{"mousemove", std::to_string(x), std::to_string(y), "click", "1"},
            "click " + std::to_string(x) + " " + std::to_string(y) + "\n"};
}

WindowSession::WindowSession(const Options& options) : options_(options) {
    config_ = platform::MachineConfig::Default(options.directory);
    config_.clock = platform::ClockSetting{1995, 7, 8, 10, 20, 30};
    display_ = std::make_unique<testing::XvfbDisplay>(1920, 1080);
    if (!display_->Ready()) {
        problem_ = "Xvfb cannot start here: " + display_->Problem();
        return;
    }
    screen_ = std::make_unique<MappedScreen>(display_->FrameBufferFile());
    std::vector<std::string> argv{RAVELTON_BINARY, "--clock", "1995-07-08 10:20:30", "--drive", "C:=" + options.directory};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    testing::ChildProcess::Options child{options.environment, "/dev/null", "/dev/null"};
    child.environment["DISPLAY"] = display_->Name();
    child.environment["WAYLAND_DISPLAY"] = std::nullopt;
    // Started from its directory, as scripts/run.sh does, so that Help finds its text there.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(options.directory);
    ravelton_ = std::make_unique<testing::ChildProcess>(argv, child);
    std::filesystem::current_path(here);
    testing::Finished found = display_->Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Ravelton v2\\.7"});
    if (found.exitCode != 0 || Lines(found.output).empty()) {
        problem_ = "no window came up";
        return;
    }
    window_ = Lines(found.output).back();
    std::map<std::string, int> geometry;
    for (const std::string& line : Lines(display_->Run({"xdotool", "getwindowgeometry", "--shell", window_}).output))
        if (auto eq = line.find('='); eq != std::string::npos) geometry[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    left_ = geometry["X"];
    top_ = geometry["Y"];
    scale_ = std::max(1, geometry["WIDTH"] / 640);
}

WindowSession::~WindowSession() { End(); }

bool WindowSession::Do(const std::vector<Step>& steps, bool checkPicture) {
    for (const Step& step : steps) {
        std::vector<std::string> argv{"xdotool"};
        for (std::size_t i = 0; i < step.xdotool.size(); ++i) {
            argv.push_back(step.xdotool[i]);
            // The pointer is placed through the window's own position and scale.
            if (step.xdotool[i] == "mousemove" && i + 2 < step.xdotool.size()) {
                argv.insert(argv.end(), {"--window", window_, std::to_string(std::stoi(step.xdotool[i + 1]) * scale_),
                                         std::to_string(std::stoi(step.xdotool[i + 2]) * scale_)});
                i += 2;
            }
        }
        if (display_->Run(argv).exitCode != 0) return false;
        script_ += step.script;
        // One action at a time, as a user gives them.
        std::this_thread::sleep_for(300ms);
    }
    if (!checkPicture) return true;
    const std::vector<std::uint32_t> picture = HeadlessPicture(config_, script_);
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(20ms))
        if (screen_->Differences(picture, left_, top_, scale_) == 0) return true;
    return false;
}

void WindowSession::End() {
    if (!ravelton_) return;
    ravelton_->Signal(SIGTERM);
    ravelton_->Wait(10s);
    ravelton_.reset();
}

}  // namespace ravelton::bench
