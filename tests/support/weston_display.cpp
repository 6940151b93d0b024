#include "tests/support/weston_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>

namespace ravelton::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartTime = 10s;
constexpr const char* kSocket = "wayland-ravelton";

std::string ScreenFile(const std::string& directory) { return directory + "/screen"; }
std::string InputFifo(const std::string& directory) { return directory + "/input"; }

// The X display XWayland listens on, from the compositor's log: "xserver listening on display :1".
std::string XDisplayOf(const std::string& log) {
    constexpr std::string_view kSays = "xserver listening on display ";
    const auto at = log.find(kSays);
    if (at == std::string::npos) return "";
    const auto start = at + kSays.size();
    return log.substr(start, log.find_first_of(" \n", start) - start);
}

}  // namespace

WestonDisplay::WestonDisplay(const std::string& module, int width, int height, bool xwayland) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelton-weston-XXXXXX").string();
    // mkdtemp makes it the user's alone, as a runtime directory must be.
    if (!mkdtemp(pattern.data())) {
        problem_ = "no temporary directory for its runtime directory";
        return;
    }
    directory_ = pattern;
    const std::string log = directory_ + "/weston.log";
    if (mkfifo(InputFifo(directory_).c_str(), 0600) != 0) {
        problem_ = "no FIFO for its input";
        return;
    }
    // The kiosk shell gives the window the whole screen, where the test knows to look for it.
    std::vector<std::string> argv{"weston",
                                  "--backend=headless-backend.so",
                                  "--use-pixman",
                                  "--width=" + std::to_string(width),
                                  "--height=" + std::to_string(height),
                                  std::string("--socket=") + kSocket,
                                  "--shell=kiosk-shell.so",
                                  "--modules=" + module,
                                  "--no-config",
                                  "--idle-time=0"};
    if (xwayland) argv.push_back("--xwayland");
    compositor_ = std::make_unique<ChildProcess>(argv, ChildProcess::Options{{{"XDG_RUNTIME_DIR", directory_},
                                                                              {"DISPLAY", std::nullopt},
                                                                              {"WAYLAND_DISPLAY", std::nullopt},
                                                                              {"WAYLAND_SOCKET", std::nullopt},
                                                                              {"RAVELTON_WESTON_SCREEN", ScreenFile(directory_)},
                                                                              {"RAVELTON_WESTON_INPUT", InputFifo(directory_)}},
                                                                             "/dev/null",
                                                                             log});
    // Ready once its screen has been painted the first time, and its X server listens.
    for (auto end = std::chrono::steady_clock::now() + kStartTime; std::chrono::steady_clock::now() < end;) {
        if (xwayland && xDisplay_.empty()) xDisplay_ = XDisplayOf(ReadText(log));
        if (std::filesystem::exists(ScreenFile(directory_)) && (!xwayland || !xDisplay_.empty())) return;
        if (!compositor_->Running()) break;
        std::this_thread::sleep_for(20ms);
    }
    problem_ = compositor_->Running()
                   ? (xwayland && xDisplay_.empty() ? "weston started no XWayland within 10 s (is xwayland installed?)"
                                                    : "weston did not paint its screen within 10 s")
                   : "weston is not installed or exited at once (" + ReadText(log).substr(0, 300) + ")";
}

WestonDisplay::~WestonDisplay() {
    // Asked to end, it ends the clients it started itself.
    if (compositor_ && compositor_->Running()) {
        compositor_->Signal(SIGTERM);
        compositor_->Wait(5s);
    }
    compositor_.reset();
    std::error_code ec;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ec);
}

std::map<std::string, std::optional<std::string>> WestonDisplay::ClientEnvironment() const {
    return {{"WAYLAND_DISPLAY", kSocket},
            {"XDG_RUNTIME_DIR", directory_},
            {"DISPLAY", xDisplay_.empty() ? std::nullopt : std::optional<std::string>(xDisplay_)}};
}

bool WestonDisplay::Send(const std::string& line) const {
    const int fd = open(InputFifo(directory_).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const std::string text = line + "\n";
    const bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return whole;
}

std::optional<ScreenImage> WestonDisplay::Screen() const {
    const std::string data = ReadText(ScreenFile(directory_));
    if (data.size() < 8) return std::nullopt;
    std::uint32_t size[2];
    std::memcpy(size, data.data(), sizeof size);
    if (data.size() != 8 + std::size_t{size[0]} * size[1] * 4) return std::nullopt;
    ScreenImage image{static_cast<int>(size[0]), static_cast<int>(size[1]), {}};
    image.pixels.resize(std::size_t{size[0]} * size[1]);
    std::memcpy(image.pixels.data(), data.data() + 8, image.pixels.size() * 4);
    for (auto& pixel : image.pixels) pixel &= 0xFFFFFF;
    return image;
}

}  // namespace ravelton::testing
