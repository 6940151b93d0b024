// The window's start as a run makes it, on a virtual X display: SDL's video on the main thread,
// the machine built on a worker meanwhile or first when no thread can be had, the environment
// put back before the program runs, then the program here and its first picture in the window.
#include "platform/frontend/sdl/sdl_run.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/frontend/sdl/environment.h"
#include "platform/frontend/sdl/video_start.h"
#include "platform/machine/registers.h"
#include "platform/pc.h"
#include "platform/screen/screen_layer.h"
#include "tests/support/xvfb_display.h"

namespace ravelton::platform {
namespace {

using namespace std::chrono_literals;
using testing::XvfbDisplay;

constexpr const char* kTitle = "Window start test";
constexpr std::uint32_t kYellow = 0xFFFF55, kBlack = 0;

std::optional<std::thread> NoThread(std::function<void()>) { return std::nullopt; }

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

class WindowStartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display_ = new XvfbDisplay(800, 600);
        if (!display_->Ready()) return;
        home_ = std::filesystem::temp_directory_path() / ("ravelton-window-start-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home_);
        // US international, whose apostrophe is a dead acute, in a UTF-8 locale: the input
        // method reads the code page's own compose table, found in that locale.
        layoutWithDeadKeys_ = display_->Run({"setxkbmap", "-layout", "us", "-variant", "intl"}).exitCode == 0;
        environment_ = new std::deque<EnvironmentOverride>;
        const std::pair<const char*, const char*> settings[] = {{"DISPLAY", display_->Name().c_str()},
                                                                {"WAYLAND_DISPLAY", nullptr},
                                                                {"SDL_VIDEODRIVER", nullptr},
                                                                {"SDL_AUDIODRIVER", "dummy"},
                                                                {"LC_ALL", "C.UTF-8"},
                                                                {"HOME", home_.c_str()},
                                                                {"XCOMPOSEFILE", nullptr},
                                                                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere"}};
        for (const auto& [name, value] : settings) environment_->emplace_back(name, value);
    }
    static void TearDownTestSuite() {
        if (environment_)
            while (!environment_->empty()) environment_->pop_back();
        delete environment_;
        environment_ = nullptr;
        delete display_;
        display_ = nullptr;
        std::filesystem::remove_all(home_);
    }
    void SetUp() override {
        if (!display_->Ready()) GTEST_SKIP() << "no window test: Xvfb cannot start here: " << display_->Problem();
    }

    // Where the window's inside is on the screen (there is no window manager to move it).
    static std::pair<int, int> WindowAt(std::string* window) {
        auto found = display_->Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", std::string("^") + kTitle + "$"});
        *window = found.output.substr(0, found.output.find('\n'));
        std::map<std::string, int> geometry;
        std::istringstream lines(display_->Run({"xdotool", "getwindowgeometry", "--shell", *window}).output);
        for (std::string line; std::getline(lines, line);)
            if (auto eq = line.find('='); eq != std::string::npos) geometry[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
        return {geometry["X"], geometry["Y"]};
    }

    // The program of the run: a yellow box in graph mode, seen in the window; then a key typed
    // with a dead key, read through the BIOS.
    static void Program(Pc& pc) {
        EXPECT_TRUE(OnMainThread());
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL's video is ready before the program runs";
        EXPECT_EQ(Variable("XCOMPOSEFILE"), std::nullopt);
        EXPECT_EQ(Variable("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/nowhere");
        Registers regs;
        regs.ax = 0x0012;
        pc.Interrupt(0x10, regs);
        pc.Screen().SetColours(14, 0);
        pc.Screen().FillBox(100, 100, 299, 199);
        auto keyWaiting = [&pc] {
            pc.ReadMemory(0x46C);  // the tick counter: the wait in the check then ends at the next tick
            Registers check;
            check.setAh(0x01);
            pc.Interrupt(0x16, check);  // waits a little, showing the picture and taking input
            return !check.zero();
        };
        keyWaiting();
        std::string window;
        const auto [left, top] = WindowAt(&window);
        ASSERT_FALSE(window.empty()) << "no window came up";
        bool shown = false;
        for (auto end = std::chrono::steady_clock::now() + 5s; !shown && std::chrono::steady_clock::now() < end;) {
            keyWaiting();
            auto screen = display_->Screen();
            shown = screen && screen->At(left + 150, top + 150) == kYellow && screen->At(left + 50, top + 50) == kBlack &&
                    screen->At(left + 299, top + 199) == kYellow && screen->At(left + 300, top + 200) == kBlack;
        }
        EXPECT_TRUE(shown) << "the window does not show the program's picture";
        if (!layoutWithDeadKeys_) return;
        // Keys go to the window under the pointer.
        display_->Run({"xdotool", "mousemove", "--window", window, "600", "400"});
        display_->Run({"xdotool", "key", "dead_acute", "e"});
        bool typed = false;
        for (auto end = std::chrono::steady_clock::now() + 5s; !typed && std::chrono::steady_clock::now() < end;)
            typed = keyWaiting();
        ASSERT_TRUE(typed) << "no key came";
        regs.setAh(0x00);
        pc.Interrupt(0x16, regs);
        EXPECT_EQ(regs.al(), 0x82) << "é, composed by X's input method in the user's locale";
    }

    static inline XvfbDisplay* display_ = nullptr;
    static inline std::deque<EnvironmentOverride>* environment_ = nullptr;
    static inline std::filesystem::path home_;
    static inline bool layoutWithDeadKeys_ = false;
};

TEST_F(WindowStartTest, TheProgramRunsHereInAWindowOpenedAtItsFirstPicture) {
    const struct {
        const char* name;
        ThreadStart thread;
    } cases[] = {{"the machine built on a worker", NewThread}, {"no thread to be had", NoThread}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        WindowRun run{MachineConfig::Default(home_.string()), nullptr, 1, nullptr, kTitle};
        const int code = RunInWindow(
            run,
            [&](Pc& pc) {
                ran = true;
                Program(pc);
            },
            kTitle, c.thread);
        EXPECT_TRUE(ran);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL is shut down after the run";
    }
}

// A directory the launcher found can be gone when the machine starts: the run ends with the
// drive's reason and the code of a bad drive, not through std::terminate on the worker.
TEST_F(WindowStartTest, AHostDirectoryGoneByTheMachinesStartEndsTheRunWithItsReason) {
    const struct {
        const char* name;
        ThreadStart thread;
    } cases[] = {{"the machine built on a worker", NewThread}, {"no thread to be had", NoThread}};
    const std::filesystem::path gone = home_ / "gone";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(gone);
        WindowRun run{MachineConfig::Default(gone.string()), nullptr, 1, nullptr, kTitle};
        std::filesystem::remove(gone);
        bool ran = false;
        ::testing::internal::CaptureStderr();
        const int code = RunInWindow(
            run, [&](Pc&) { ran = true; }, kTitle, c.thread);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ran);
        EXPECT_EQ(code, kExitBadDrive);
        EXPECT_NE(said.find("ravelton: drive C: "), std::string::npos) << said;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL is shut down after the run";
    }
}

}  // namespace
}  // namespace ravelton::platform
