// Ravelton in a real window on a virtual X display, driven with xdotool as a user would: what
// the window shows is compared pixel for pixel with what the headless run of the same input shows.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/frontend/headless/png_writer.h"
#include "platform/machine/speaker_trace.h"
#include "tests/fixtures/scenario.h"
#include "tests/support/child_process.h"
#include "tests/support/xvfb_display.h"

namespace ravelton::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kScale = 2;
const std::vector<std::string> kExitTrace{"mode 12h", "chirp", "mode 03h", "exit 0"};

// The window keeps the host's time, so a host busy enough to hold the program past a tick can
// stretch one of the chirp's tones beyond what the trace takes for a chirp: three tones of its
// pitch in a row are the chirp here, so that these tests see how the run ends and not the load.
std::vector<std::string> ChirpsFolded(std::vector<std::string> trace) {
    const std::string tone = "tone " + std::to_string(platform::SpeakerTrace::kChirpHz);
    for (std::size_t i = 0; i + 3 <= trace.size(); ++i) {
        if (trace[i] == tone && trace[i + 1] == tone && trace[i + 2] == tone) {
            trace.erase(trace.begin() + static_cast<std::ptrdiff_t>(i) + 1, trace.begin() + static_cast<std::ptrdiff_t>(i) + 3);
            trace[i] = "chirp";
        }
    }
    return trace;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The picture the headless run shows after the script.
// `drive`: a directory whose files drive C: of the headless run gets too.
std::vector<std::uint32_t> HeadlessPicture(const std::string& script, const std::string& drive = "") {
    Scenario scenario;
    if (!drive.empty())
        for (const auto& file : std::filesystem::directory_iterator(drive))
            std::filesystem::copy(file.path(), scenario.HostDirectory() + "/" + file.path().filename().string());
    scenario.Run(script);
    EXPECT_EQ(scenario.Shown().Width(), 640);
    EXPECT_EQ(scenario.Shown().Height(), 480);
    return scenario.Shown().Picture();
}

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = std::make_unique<XvfbDisplay>(640 * kScale + 120, 480 * kScale + 40);
        if (!display_->Ready()) GTEST_SKIP() << "no real-window test: Xvfb cannot start here: " << display_->Problem();
        std::string pattern = (std::filesystem::temp_directory_path() / "ravelton-window-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        directory_ = pattern;
        trace_ = directory_ + "/trace.txt";
        std::filesystem::create_directory(Drive());
    }
    void TearDown() override {
        ravelton_.reset();
        std::error_code ec;
        if (!directory_.empty()) std::filesystem::remove_all(directory_, ec);
    }

    // The program in a window at --scale `scale` (kScale, unless a test asks for more than fits),
    // with the machine's `options` besides.
    void Start(int scale = kScale, const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv{RAVELTON_BINARY,       "--scale", std::to_string(scale), "--trace", trace_, "--clock",
                                      "1995-07-08 10:20:30", "--drive", "C:=" + Drive()};
        argv.insert(argv.end(), options.begin(), options.end());
        ravelton_ = std::make_unique<ChildProcess>(argv, ChildProcess::Options{{{"DISPLAY", display_->Name()},
                                                                                {"WAYLAND_DISPLAY", std::nullopt},
                                                                                {"SDL_AUDIODRIVER", "dummy"},
                                                                                {"SHELL", "/bin/sh"}},
                                                                               directory_ + "/stdout.txt",
                                                                               directory_ + "/stderr.txt"});
        Finished found = display_->Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Ravelton v2\\.7 - C: "});
        ASSERT_EQ(found.exitCode, 0) << "no window came up; stderr: " << ReadText(directory_ + "/stderr.txt");
        window_ = Lines(found.output).at(0);
        std::map<std::string, int> geometry;
        for (const std::string& line : Lines(display_->Run({"xdotool", "getwindowgeometry", "--shell", window_}).output))
            if (auto eq = line.find('='); eq != std::string::npos) geometry[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
        ASSERT_NO_FATAL_FAILURE(FindWindow());
        EXPECT_EQ(geometry["WIDTH"], 640 * kScale);
        EXPECT_EQ(geometry["HEIGHT"], 480 * kScale);
    }

    void Xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        ASSERT_EQ(display_->Run(arguments).exitCode, 0);
    }
    void Key(const std::string& name) { Xdotool({"key", name}); }
    // The pointer to a 640x480 position, through the window's scale.
    void PointAt(int x, int y) {
        Xdotool({"mousemove", "--window", window_, std::to_string(x * kScale), std::to_string(y * kScale)});
    }

    // Waits until the window shows the picture, every pixel scaled up; on a timeout, reports
    // how far it was off and keeps a PNG of the window for a look.
    // Pixels `ignored` marks are left out: the running clock of a screen, which the window shows
    // in real time.
    void ExpectWindowShows(const std::vector<std::uint32_t>& picture, const std::string& step,
                           const std::function<bool(int, int)>& ignored = nullptr) {
        int wrong = 0;
        std::pair<int, int> first{-1, -1};
        std::vector<std::uint32_t> seen(picture.size());
        for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(20ms)) {
            auto screen = display_->Screen();
            if (!screen || screen->width < left_ + 640 * kScale || screen->height < top_ + 480 * kScale) continue;
            wrong = 0;
            first = {-1, -1};
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    auto i = static_cast<std::size_t>(y * 640 + x);
                    seen[i] = screen->At(left_ + x * kScale, top_ + y * kScale);
                    bool same = (ignored && ignored(x, y)) ||
                                (seen[i] == picture[i] &&
                                 screen->At(left_ + x * kScale + kScale - 1, top_ + y * kScale + kScale - 1) == picture[i]);
                    wrong += same ? 0 : 1;
                    if (!same && first.first < 0) first = {x, y};
                }
            if (wrong == 0) return;
        }
        std::string shot = (std::filesystem::temp_directory_path() / ("ravelton-window-" + step + ".png")).string();
        (void)platform::WritePng(shot, 640, 480, seen);
        ADD_FAILURE() << step << ": " << wrong << " pixels differ from the headless picture, the first at (" << first.first
                      << ", " << first.second << "); the window is in " << shot;
    }

    // Waits until the whole screen shows the picture at `scale` with its top left at (left, top)
    // and black everywhere else; on a timeout, keeps a PNG of the picture's area for a look.
    void ExpectScreenShows(const std::vector<std::uint32_t>& picture, int scale, int left, int top, const std::string& step) {
        int wrong = 0;
        std::vector<std::uint32_t> seen(picture.size());
        for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(50ms)) {
            auto screen = display_->Screen();
            if (!screen) continue;
            wrong = 0;
            for (int y = 0; y < screen->height; ++y)
                for (int x = 0; x < screen->width; ++x) {
                    const int px = (x - left) / scale, py = (y - top) / scale;
                    const bool inside = x >= left && y >= top && px < 640 && py < 480;
                    const std::uint32_t expected = inside ? picture[static_cast<std::size_t>(py * 640 + px)] : 0;
                    if (inside) seen[static_cast<std::size_t>(py * 640 + px)] = screen->At(x, y);
                    wrong += screen->At(x, y) == expected ? 0 : 1;
                }
            if (wrong == 0) return;
        }
        std::string shot = (std::filesystem::temp_directory_path() / ("ravelton-window-" + step + ".png")).string();
        (void)platform::WritePng(shot, 640, 480, seen);
        ADD_FAILURE() << step << ": " << wrong << " pixels of the screen differ; the picture's area is in " << shot;
    }
    // Where the window's inside is on the screen, once it stays put (a window manager places it
    // after it appears). The pointer, put at its corner, tells: xdotool's own geometry counts a
    // window manager's frame twice. The pointer goes back where it was.
    void FindWindow() {
        auto pointer = [&] {
            std::map<std::string, int> at;
            for (const std::string& line : Lines(display_->Run({"xdotool", "getmouselocation", "--shell"}).output))
                if (auto eq = line.find('='); eq != std::string::npos) at[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
            return std::pair{at["X"], at["Y"]};
        };
        const auto before = pointer();
        std::pair<int, int> corner{-1, -1};
        for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
            Xdotool({"mousemove", "--window", window_, "0", "0"});
            const auto now = pointer();
            if (now == corner) break;
            corner = now;
            std::this_thread::sleep_for(100ms);
        }
        left_ = corner.first;
        top_ = corner.second;
        Xdotool({"mousemove", std::to_string(before.first), std::to_string(before.second)});
    }

    // Openbox managing the display, once it is ready (it runs the start-up command then).
    std::unique_ptr<ChildProcess> StartWindowManager() {
        const std::string ready = directory_ + "/openbox-ready";
        auto manager = std::make_unique<ChildProcess>(
            std::vector<std::string>{"openbox", "--sm-disable", "--startup", "touch " + ready},
            ChildProcess::Options{{{"DISPLAY", display_->Name()}}, "/dev/null", directory_ + "/openbox.txt"});
        for (auto end = std::chrono::steady_clock::now() + 10s;
             !std::filesystem::exists(ready) && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(std::filesystem::exists(ready)) << "openbox did not start: " << ReadText(directory_ + "/openbox.txt");
        return manager;
    }
    std::map<std::string, int> Geometry() {
        std::map<std::string, int> geometry;
        for (const std::string& line : Lines(display_->Run({"xdotool", "getwindowgeometry", "--shell", window_}).output))
            if (auto eq = line.find('='); eq != std::string::npos) geometry[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
        return geometry;
    }

    std::vector<std::string> Trace() const { return Lines(ReadText(trace_)); }
    // Drive C: of the window: the run's own files are beside it, not on it.
    std::string Drive() const { return directory_ + "/c"; }

    std::unique_ptr<XvfbDisplay> display_;
    std::unique_ptr<ChildProcess> ravelton_;
    std::string directory_, trace_, window_;
    int left_ = 0, top_ = 0;
};

TEST_F(RealWindow, F1OpensTheMenuAClickOpensATitleAndQEnds) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // A click on the empty desktop passes the About screen of start-up.
    PointAt(600, 400);
    Xdotool({"click", "1"});
    const auto desktop = HeadlessPicture("click 600 400\n");
    ExpectWindowShows(desktop, "desktop");

    Key("F1");
    ExpectWindowShows(HeadlessPicture("click 600 400\nkey F1\n"), "f1-menu");
    Key("Escape");
    ExpectWindowShows(desktop, "menu-closed");

    PointAt(80, 10);
    Xdotool({"click", "1"});
    ExpectWindowShows(HeadlessPicture("click 600 400\nkey F1\nkey Esc\nclick 80 10\n"), "clicked-title");
    Key("Escape");
    Key("q");
    EXPECT_EQ(ravelton_->Wait(20s), 0);
    EXPECT_EQ(ChirpsFolded(Trace()), kExitTrace);
}

TEST_F(RealWindow, TerminalSignalsEndTheProgram) {
    const struct {
        int signal;
        bool pastAbout;  // in the main loop, else in the About screen's own wait
    } cases[] = {{SIGTERM, false}, {SIGINT, true}, {SIGHUP, true}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Start());
        if (c.pastAbout) {
            PointAt(600, 400);
            Xdotool({"click", "1"});
            ExpectWindowShows(HeadlessPicture("click 600 400\n"), "before-signal");
        } else {
            for (auto end = std::chrono::steady_clock::now() + 10s; Trace().size() < 2 && std::chrono::steady_clock::now() < end;)
                std::this_thread::sleep_for(20ms);
        }
        ravelton_->Signal(c.signal);
        EXPECT_EQ(ravelton_->Wait(20s), 0) << "signal " << c.signal;
        EXPECT_EQ(ChirpsFolded(Trace()), kExitTrace) << "signal " << c.signal;
    }
}

// The window's close while an editor's page holds unwritten changes: the editors' own question,
// drawn in the window as the headless run draws it, the window going on drawing meanwhile. No goes
// back to the page, Yes or a second close ends the run; a terminal signal ends it within a second
// while the question is up and while the program is busy.
class WindowClose : public RealWindow {
protected:
    // A byte of the memory editor's page changed and not written.
    static constexpr const char* kEdited = "click 600 400\nkey m\nclick 84 35\ntype 1\nkey Enter\n";

    // Openbox manages the window: its Alt+F4 closes it as a user's click on the close button does.
    void StartEdited(const std::vector<std::string>& options = {}) {
        if (!manager_) {
            ASSERT_NO_FATAL_FAILURE(manager_ = StartWindowManager());
        }
        ASSERT_NO_FATAL_FAILURE(Start(kScale, options));
        PointAt(600, 400);
        Xdotool({"click", "1"});
        Key("m");
        PointAt(84, 35);
        Xdotool({"click", "1"});
        Key("1");
        Key("Return");
        ExpectWindowShows(HeadlessPicture(kEdited), "edited");
    }
    void CloseWindow() { Key("alt+F4"); }
    void ExpectQuestion(const std::string& step) {
        ExpectWindowShows(HeadlessPicture(kEdited + std::string("close ask\n")), step);
    }
    // The run ends within a second, through the program's exit.
    void ExpectEndWithinASecond(const std::string& what) {
        EXPECT_EQ(ravelton_->Wait(1s), 0) << what;
        auto trace = Trace();
        EXPECT_TRUE(trace.size() >= 2 && trace[trace.size() - 2] == "mode 03h" && trace.back() == "exit 0") << what;
    }

    std::unique_ptr<ChildProcess> manager_;
};

TEST_F(WindowClose, NoGoesBackToThePageAndYesEnds) {
    ASSERT_NO_FATAL_FAILURE(StartEdited());
    CloseWindow();
    ExpectQuestion("question");
    Key("n");
    ExpectWindowShows(HeadlessPicture(kEdited + std::string("close ask\nkey n\n")), "back");
    // The change is still there: the editor's own Esc asks about it.
    Key("Escape");
    ExpectQuestion("asked-again");
    Key("n");
    CloseWindow();
    ExpectQuestion("closed-again");
    Key("y");
    EXPECT_EQ(ravelton_->Wait(20s), 0);
    EXPECT_EQ(Trace().back(), "exit 0");
}

TEST_F(WindowClose, ASecondCloseEndsTheRun) {
    ASSERT_NO_FATAL_FAILURE(StartEdited());
    CloseWindow();
    ExpectQuestion("question");
    CloseWindow();
    ExpectEndWithinASecond("second close");
}

TEST_F(WindowClose, TerminalSignalsEndTheRunWhileItAsksAndWhileItIsBusy) {
    const struct {
        int signal;
        bool busy;  // printing to a printer command that never reads, which holds the program 2 s
    } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGINT, false}, {SIGTERM, true}, {SIGHUP, true}, {SIGINT, true}};
    for (const auto& c : cases) {
        const std::string what = "signal " + std::to_string(c.signal) + (c.busy ? " while busy" : " while it asks");
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(StartEdited({"--lpt1", "|sleep 30"}));
        if (c.busy) {
            Key("p");
            std::this_thread::sleep_for(300ms);
        } else {
            CloseWindow();
            ExpectQuestion("question");
        }
        ravelton_->Signal(c.signal);
        ExpectEndWithinASecond(what);
    }
}

// Quick clicks as xdotool's "mousemove X Y click 1" and a touchpad's tap give them, the press and
// the release together, with the pointer's move or after it: each picks what it is on, at once
// (not at the next move of the pointer), and not what the pointer moves on to after. Each step is
// compared with the headless run of the same input.
class QuickClicks : public RealWindow {
protected:
    void SetUp() override {
        RealWindow::SetUp();
        if (IsSkipped()) return;
        std::ofstream manual(Drive() + "/ravelton.doc");
        for (int line = 1; line <= 40; ++line) manual << "Line " << line << " of the manual.\r\n";
    }
    // clock: the screen shows the running time, which the window shows in real time.
    void Shows(const std::string& what, bool clock = false) {
        const auto clockArea = [](int x, int y) { return x >= 440 && y >= 16 && y < 50; };
        ExpectWindowShows(HeadlessPicture(script_, Drive()), std::to_string(++step_) + "-" + what,
                          clock ? std::function<bool(int, int)>(clockArea) : nullptr);
    }
    void QuickClick(int x, int y, bool withMove) {
        if (withMove) {
            Xdotool({"mousemove", "--window", window_, std::to_string(x * kScale), std::to_string(y * kScale), "click", "1"});
        } else {
            // The pointer is seen there first; then the click alone.
            PointAt(x, y);
            script_ += "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
            Shows("pointer-there");
            Xdotool({"click", "1"});
        }
        script_ += "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }
    void Keys(const std::vector<std::string>& window, const std::string& lines) {
        for (const std::string& key : window) {
            Key(key);
            std::this_thread::sleep_for(150ms);
        }
        script_ += lines;
    }
    void PastAbout() {
        ASSERT_NO_FATAL_FAILURE(Start());
        QuickClick(600, 400, true);
        Shows("desktop");
    }
    // Info, then Exit: the program ends as its Exit does.
    void Exit() {
        QuickClick(36, 10, true);
        Shows("info-menu");
        QuickClick(36, 86, true);
        EXPECT_EQ(ravelton_->Wait(20s), 0);
        const auto trace = Trace();
        ASSERT_GE(trace.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(trace.end() - 2, trace.end()), (std::vector<std::string>{"mode 03h", "exit 0"}));
    }

    std::string script_;  // the same input, for the headless picture
    int step_ = 0;
};

TEST_F(QuickClicks, OnEveryMenuItem) {
    ASSERT_NO_FATAL_FAILURE(PastAbout());
    struct Pick {
        const char* name;
        int titleX, itemY;
        bool clock;  // the screen it opens shows the running clock
        std::vector<std::string> backKeys;
        const char* backLines;
    };
    const Pick picks[] = {
        {"system", 36, 30, true, {"Escape"}, "key Esc\n"},
        {"program", 36, 46, true, {"Escape"}, "key Esc\n"},
        {"drive", 36, 62, false, {"Escape"}, "key Esc\n"},
        {"memory", 92, 30, false, {"Escape"}, "key Esc\n"},
        {"file", 92, 46, false, {"Escape", "Escape"}, "key Esc\nkey Esc\n"},
        {"sector", 92, 62, false, {"Escape"}, "key Esc\n"},
        {"help", 148, 30, false, {"Escape"}, "key Esc\n"},
        {"about", 148, 86, false, {}, ""},
    };
    for (bool withMove : {true, false})
        for (const Pick& pick : picks) {
            SCOPED_TRACE(std::string(pick.name) + (withMove ? " with a move" : " without a move"));
            QuickClick(pick.titleX, 10, withMove);
            Shows(std::string(pick.name) + "-menu");
            QuickClick(pick.titleX, pick.itemY, withMove);
            Shows(pick.name, pick.clock);
            // Moved on at once, as a user does: what was picked stays picked.
            PointAt(100, 62);
            script_ += "move 100 62\n";
            Shows(std::string(pick.name) + "-moved-on", pick.clock);
            if (std::string(pick.name) == "about") QuickClick(600, 400, withMove);
            Keys(pick.backKeys, pick.backLines);
            Shows(std::string(pick.name) + "-left");
        }
    Exit();
}

TEST_F(QuickClicks, OnTheEditorsButtonsAndItsAlerts) {
    ASSERT_NO_FATAL_FAILURE(PastAbout());
    // The memory editor's buttons: each flashes and does its command.
    Keys({"m"}, "key m\n");
    Shows("editor");
    QuickClick(120, 440, true);  // PgDn
    Shows("page-down");
    QuickClick(628, 398, false);  // a row down
    Shows("row-down");
    // Its alerts, each button clicked so.
    Keys({"w"}, "key w\n");
    Shows("no-modification");
    QuickClick(319, 275, true);  // Abort
    Shows("no-modification-answered");
    QuickClick(84, 45, true);  // a byte, then its new value
    Keys({"4", "1", "Return"}, "type 41\nkey Enter\n");
    Keys({"w"}, "key w\n");
    Shows("write-question");
    QuickClick(357, 283, false);  // Abort
    Shows("write-aborted");
    Keys({"Escape"}, "key Esc\n");
    Shows("modified-question");
    QuickClick(357, 283, true);  // No: the editor stays
    Shows("stayed");
    QuickClick(10, 10, true);  // the close box: the edit is asked about again
    Shows("close-question");
    QuickClick(281, 283, false);  // Yes: left without writing
    Shows("editor-closed");
    Exit();
}

// The System screen resets the mouse driver, which hides the pointer: in the editor after it the
// window shows the pointer again, as the headless run does.
TEST_F(RealWindow, ThePointerIsShownInTheEditorAfterTheSystemScreen) {
    ASSERT_NO_FATAL_FAILURE(Start());
    PointAt(600, 400);
    Xdotool({"click", "1"});
    ExpectWindowShows(HeadlessPicture("click 600 400\n"), "desktop");
    Key("y");
    std::this_thread::sleep_for(300ms);
    Key("a");
    std::this_thread::sleep_for(300ms);
    Key("m");
    const auto editor = HeadlessPicture("click 600 400\nkey y\nkey a\nkey m\n");
    EXPECT_EQ(editor[245 * 640 + 322], 0xFFFFFFu) << "the arrow's fill where the reset put the pointer";
    ExpectWindowShows(editor, "editor-after-system");
    Key("Escape");
    Key("q");
    EXPECT_EQ(ravelton_->Wait(20s), 0);
}

// A long find in the window: its looks at the keyboard take no nap, so it runs at the speed of
// the reads (a nap to the next tick at each of its 512 looks would take 28 s for these 4 GiB);
// Esc stops the next one at once.
TEST_F(RealWindow, ALongFindStopsAtEsc) {
    // Sparse and large enough that no machine reads it through in the second before the Esc.
    const std::string image = directory_ + "/big.img";
    ASSERT_EQ(std::system(("mkfs.fat -C -F 32 '" + image + "' 33554432 >/dev/null").c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(Start(kScale, {"--drive", "D:=" + image}));
    PointAt(600, 400);
    Xdotool({"click", "1"});
    ExpectWindowShows(HeadlessPicture("click 600 400\n"), "desktop");
    Key("a");
    std::this_thread::sleep_for(300ms);
    Key("d");
    std::this_thread::sleep_for(300ms);
    auto findLines = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : Trace())
            if (line.rfind("find ", 0) == 0) lines.push_back(line);
        return lines;
    };
    Key("f");
    std::this_thread::sleep_for(300ms);
    Xdotool({"type", "zqxzq"});
    std::this_thread::sleep_for(300ms);
    Key("Return");
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(findLines().empty()) << "the search is still going";
    Key("Escape");
    const auto pressed = std::chrono::steady_clock::now();
    while (findLines().empty() && std::chrono::steady_clock::now() - pressed < 30s) std::this_thread::sleep_for(5ms);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1s) << "from Esc to the end of the search";
    EXPECT_EQ(findLines(), std::vector<std::string>{R"(find "zqxzq" -> stopped)"});
    Key("Escape");
    Key("q");
    EXPECT_EQ(ravelton_->Wait(20s), 0);
}

// F11 on a bare X server and under a window manager (openbox): the picture fills the screen at
// the largest whole scale, centred, black around it, pixel for pixel the headless picture; F11
// again gives the window back as it was.
TEST_F(RealWindow, F11FillsTheScreenAtAWholeScaleAndGivesTheWindowBack) {
    // A screen where a scale of 2 fits, also with a title bar, and 3 does not; its fit, 2.66, is
    // far enough from 2 that a window of that size would be scaled by the fit itself.
    constexpr int kScreenWidth = 1700, kScreenHeight = 1280;
    constexpr int kFullLeft = (kScreenWidth - 640 * kScale) / 2, kFullTop = (kScreenHeight - 480 * kScale) / 2;
    display_ = std::make_unique<XvfbDisplay>(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(display_->Ready()) << display_->Problem();
    const auto desktop = HeadlessPicture("click 600 400\n");
    std::unique_ptr<ChildProcess> manager;
    for (bool withManager : {false, true}) {
        SCOPED_TRACE(withManager ? "openbox" : "no window manager");
        if (withManager) {
            ASSERT_NO_FATAL_FAILURE(manager = StartWindowManager());
        }
        ASSERT_NO_FATAL_FAILURE(Start());
        PointAt(600, 400);
        Xdotool({"click", "1"});
        ExpectWindowShows(desktop, "windowed");
        const int windowLeft = left_, windowTop = top_;

        Key("F11");
        // The pointer where the picture's (600, 400) now is, as in the headless run.
        std::this_thread::sleep_for(300ms);
        Xdotool({"mousemove", std::to_string(kFullLeft + 600 * kScale), std::to_string(kFullTop + 400 * kScale)});
        ExpectScreenShows(desktop, kScale, kFullLeft, kFullTop, withManager ? "full-managed" : "full-bare");

        Key("F11");
        std::this_thread::sleep_for(300ms);
        FindWindow();
        EXPECT_EQ(left_, windowLeft);
        EXPECT_EQ(top_, windowTop);
        PointAt(600, 400);
        ExpectWindowShows(desktop, withManager ? "back-managed" : "back-bare");
        Key("q");
        EXPECT_EQ(ravelton_->Wait(20s), 0);
    }
}

// The wheel is the Up and Down keys: a 1995 mouse had none.
TEST_F(RealWindow, TheWheelScrollsAsTheUpAndDownKeys) {
    for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin", "e.bin"}) std::ofstream(Drive() + "/" + name) << name;
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
        const char* name;
        const char* opening;  // the key that opens the screen
    } screens[] = {{"memory editor", "m"}, {"file chooser", "f"}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        PointAt(600, 400);
        Xdotool({"click", "1"});
        Key(screen.opening);
        std::this_thread::sleep_for(300ms);
        // Three notches down, one up, the pointer where it clicked.
        Xdotool({"click", "--repeat", "3", "--delay", "100", "5"});
        Xdotool({"click", "4"});
        ExpectWindowShows(
            HeadlessPicture(std::string("click 600 400\nkey ") + screen.opening + "\nkey Down\nkey Down\nkey Down\nkey Up\n",
                            Drive()),
            std::string("wheel-") + screen.opening);
        Key("Escape");
        std::this_thread::sleep_for(300ms);
    }
    ravelton_->Signal(SIGTERM);
    EXPECT_EQ(ravelton_->Wait(20s), 0);
}

// In the shell, a paste longer than the key buffer and typing far faster than a hand's arrive
// whole: each writes a file through the user's shell, and the file says what arrived.
TEST_F(RealWindow, PastedAndFastTypedTextReachesTheShellWhole) {
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    auto setSelection = [&](const char* selection, const std::string& content) {
        std::ofstream(directory_ + "/selection.txt") << content;
        // xclip stays behind to answer for the selection, apart from this run.
        ASSERT_EQ(
            display_
                ->Run({"sh", "-c",
                       std::string("xclip -selection ") + selection + " -i '" + directory_ + "/selection.txt' >/dev/null 2>&1"})
                .exitCode,
            0);
    };
    const struct {
        const char* name;
        const char* selection;  // the selection xclip sets, or nullptr: typed by xdotool instead
        std::vector<std::string> give;
    } cases[] = {
        {"shift-insert", "clipboard", {"key", "shift+Insert"}},
        {"ctrl-shift-v", "clipboard", {"key", "ctrl+shift+v"}},
        {"middle-button", "primary", {"click", "2"}},
        {"fast-typing", nullptr, {"type", "--delay", "1"}},
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    PointAt(600, 400);
    Xdotool({"click", "1"});
    Key("c");
    std::this_thread::sleep_for(1s);
    PointAt(320, 240);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = directory_ + "/" + c.name + ".txt";
        // A character code page 437 lacks is left out; the line ends with Enter of its own.
        const std::string line = "echo " + text.substr(0, 10) + "\u20AC" + text.substr(10) + " > " + file;
        std::vector<std::string> give = c.give;
        if (c.selection) {
            ASSERT_NO_FATAL_FAILURE(setSelection(c.selection, line));
        } else {
            give.push_back("echo " + text + " > " + file);
        }
        Xdotool(give);
        Key("Return");
        std::string written;
        for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(50ms)) {
            written = ReadText(file);
            if (!written.empty() && written.back() == '\n') break;
        }
        EXPECT_EQ(written, text + "\n") << ReadText(directory_ + "/stderr.txt");
    }
    ravelton_->Signal(SIGTERM);
    EXPECT_EQ(ravelton_->Wait(20s), 0);
}

// Dragged smaller, the window stops at the picture at scale 1: below it the text is unreadable.
TEST_F(RealWindow, TheWindowShrinksNoSmallerThanThePictureAtScaleOne) {
    std::unique_ptr<ChildProcess> manager;
    ASSERT_NO_FATAL_FAILURE(manager = StartWindowManager());
    ASSERT_NO_FATAL_FAILURE(Start());
    Xdotool({"windowsize", window_, "120", "90"});
    std::map<std::string, int> geometry;
    for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(50ms)) {
        geometry = Geometry();
        if (geometry["WIDTH"] != 640 * kScale) break;
    }
    EXPECT_EQ(geometry["WIDTH"], 640);
    EXPECT_EQ(geometry["HEIGHT"], 480);
    ravelton_->Signal(SIGTERM);
    EXPECT_EQ(ravelton_->Wait(20s), 0);
}

// The screen (1400x1000) has room for a scale of 2 with a title bar: 5 gives one line and 2.
TEST_F(RealWindow, AScaleTheDesktopHasNoRoomForGivesOneWarningAndTheLargestThatFits) {
    ASSERT_NO_FATAL_FAILURE(Start(5));  // which looks for a window of 1280x960
    PointAt(600, 400);
    Xdotool({"click", "1"});
    ExpectWindowShows(HeadlessPicture("click 600 400\n"), "scaled-down");
    Key("q");
    EXPECT_EQ(ravelton_->Wait(20s), 0);
    EXPECT_EQ(ReadText(directory_ + "/stderr.txt"),
              "ravelton: --scale 5 does not fit the desktop (1400x1000); the window is at --scale 2\n");
}

// The window's own title says a run can write nothing, as the desktop shows it.
TEST_F(RealWindow, ReadOnlyIsInTheWindowsTitle) {
    ravelton_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{RAVELTON_BINARY, "--read-only", "--scale", std::to_string(kScale), "--drive", "C:=" + Drive()},
        ChildProcess::Options{{{"DISPLAY", display_->Name()}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}},
                              directory_ + "/stdout.txt",
                              directory_ + "/stderr.txt"});
    Finished found = display_->Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Ravelton v2\\.7"});
    ASSERT_EQ(found.exitCode, 0) << "no window came up; stderr: " << ReadText(directory_ + "/stderr.txt");
    const std::string title = display_->Run({"xdotool", "getwindowname", Lines(found.output).at(0)}).output;
    EXPECT_EQ(title.rfind("Ravelton v2.7 (read-only) - C: ", 0), 0u) << title;
    ravelton_->Signal(SIGTERM);
    EXPECT_EQ(ravelton_->Wait(20s), 0);
}

TEST(WindowLaunch, WithoutADisplayThatAnswersItSaysWhyAndHowToRunHeadless) {
    struct Case {
        const char* name;
        std::optional<std::string> display;
        const char* why;
    };
    // A display named where no server answers: SDL would settle for a driver that shows nothing.
    const Case cases[] = {
        {"none named", std::nullopt, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {"none answers", ":9876", "cannot open a window: no display server answers (DISPLAY=:9876)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string pattern = (std::filesystem::temp_directory_path() / "ravelton-no-display-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        std::string errors = pattern + "/stderr.txt";
        ChildProcess ravelton({RAVELTON_BINARY},
                              {{{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}},
                               "/dev/null",
                               errors});
        EXPECT_EQ(ravelton.Wait(20s), 2);
        auto lines = Lines(ReadText(errors));
        ASSERT_EQ(lines.size(), 1u) << ReadText(errors);
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("--headless --script FILE"), std::string::npos) << lines[0];
        std::filesystem::remove_all(pattern);
    }
}

}  // namespace
}  // namespace ravelton::testing
