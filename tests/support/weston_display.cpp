#include "tests/support/weston_display.h"

#include <signal.h>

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

}  // namespace

WestonDisplay::WestonDisplay(const std::string& module, int width, int height) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelton-weston-XXXXXX").string();
    // mkdtemp makes it the user's alone, as a runtime directory must be.
    if (!mkdtemp(pattern.data())) {
        problem_ = "no temporary directory for its runtime directory";
        return;
    }
    directory_ = pattern;
    const std::string log = directory_ + "/weston.log";
    // The kiosk shell gives the window the whole screen, where the test knows to look for it.
    compositor_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"weston", "--backend=headless-backend.so", "--use-pixman", "--width=" + std::to_string(width),
                                 "--height=" + std::to_string(height), std::string("--socket=") + kSocket,
                                 "--shell=kiosk-shell.so", "--modules=" + module, "--no-config", "--idle-time=0"},
        ChildProcess::Options{{{"XDG_RUNTIME_DIR", directory_},
                               {"DISPLAY", std::nullopt},
                               {"WAYLAND_DISPLAY", std::nullopt},
                               {"WAYLAND_SOCKET", std::nullopt},
                               {"RAVELTON_WESTON_SCREEN", ScreenFile(directory_)}},
                              "/dev/null", log});
    // Ready once its screen has been painted the first time.
    for (auto end = std::chrono::steady_clock::now() + kStartTime; std::chrono::steady_clock::now() < end;) {
        if (std::filesystem::exists(ScreenFile(directory_))) return;
        if (!compositor_->Running()) break;
        std::this_thread::sleep_for(20ms);
    }
    problem_ = compositor_->Running() ? "weston did not paint its screen within 10 s"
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
    return {{"WAYLAND_DISPLAY", kSocket}, {"XDG_RUNTIME_DIR", directory_}, {"DISPLAY", std::nullopt}};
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
