// --record: a session driven in a real window with xdotool, on a virtual X display, is written
// as a headless script; replayed by the headless runner with the same machine options, it ends
// on the very picture the window showed, after the same trace.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/xvfb_display.h"

namespace ravelton::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kScale = 2;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::optional<std::vector<std::uint32_t>> ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    bool read = image.width == 640 && image.height == 480 && png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    png_image_free(&image);
    if (!read) return std::nullopt;
    for (auto& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// What a user does in the window, through xdotool: `key`, `click` on 640x480 places, and so on.
struct User {
    std::function<void(std::vector<std::string>)> xdotool;  // as given, at once
    std::function<void(int, int)> pointAt;
    std::function<std::vector<std::string>(int, int)> at;  // "mousemove --window W X Y", to add to
    std::function<void(const std::string&)> copy;          // the text onto the clipboard
};

struct Session {
    const char* name;
    std::function<void(User&)> act;
    bool clock = false;  // ends on a screen whose clock runs: taken just after its second changes
};

void Paced(User& user, std::vector<std::string> arguments) {
    user.xdotool(std::move(arguments));
    std::this_thread::sleep_for(150ms);  // a user's pace: waits of a few ticks between
}

// The About card passed with a click, as every session begins.
void PastAbout(User& user) {
    user.pointAt(600, 400);
    Paced(user, {"click", "1"});
}

const Session kSessions[] = {
    {"MenusKeysClicksAndTyping",
     [](User& u) {
         // Past About with a click, the menu by key and away, the file editor on data.bin by
         // keys, a byte clicked and a value typed, the next page and the edit let go (Yes).
         PastAbout(u);
         for (const char* key : {"F1", "Right", "Escape", "f", "Return"}) Paced(u, {"key", key});
         u.pointAt(156, 57);
         Paced(u, {"click", "1"});
         Paced(u, {"type", "171"});
         for (const char* key : {"Return", "Next", "y"}) Paced(u, {"key", key});
         u.pointAt(300, 200);
     }},
    {"AHeldKeyPastTheFullBuffer",
     [](User& u) {
         PastAbout(u);
         Paced(u, {"key", "m"});
         // Held for two seconds: repeats come faster than the editor's flashes.
         u.xdotool({"keydown", "Down"});
         std::this_thread::sleep_for(2s);
         u.xdotool({"keyup", "Down"});
     }},
    {"TypingDuringAChirpAndAClickDuringAFlash",
     [](User& u) {
         PastAbout(u);
         Paced(u, {"key", "m"});
         // Goto chirps as its field opens: the digits come meanwhile, all at once.
         u.xdotool({"key", "g", "1", "2", "3", "4", "0", "Return"});
         std::this_thread::sleep_for(1s);
         // PgDn flashes its button; the PgUp button is clicked before the flash is over.
         auto click = u.at(40, 440);
         click.insert(click.end(), {"click", "1"});
         u.xdotool({"key", "Next"});
         u.xdotool(click);
     }},
    {"TheWheelAndAPaste",
     [](User& u) {
         PastAbout(u);
         Paced(u, {"key", "m"});
         Paced(u, {"click", "--repeat", "2", "--delay", "100", "5"});
         // Goto, its value pasted: more keys than the buffer holds, the field's own limit beeping.
         u.copy("12340123401234012340");
         Paced(u, {"key", "g"});
         Paced(u, {"key", "shift+Insert"});
         Paced(u, {"key", "Return"});
     }},
    {"TheSystemScreensClock",
     [](User& u) {
         PastAbout(u);
         Paced(u, {"key", "y"});
         std::this_thread::sleep_for(2500ms);
     },
     true},
    {"TheShell",
     [](User& u) {
         PastAbout(u);
         Paced(u, {"key", "c"});
         std::this_thread::sleep_for(1s);
         Paced(u, {"type", "echo recorded"});
         Paced(u, {"key", "Return"});
         std::this_thread::sleep_for(500ms);
         Paced(u, {"type", "EXIT"});
         Paced(u, {"key", "Return"});
     }},
};

void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

class RecordedWindowSession : public ::testing::TestWithParam<Session> {};

TEST_P(RecordedWindowSession, ReplaysHeadlessToTheSameScreensAndTrace) {
    XvfbDisplay display(640 * kScale + 120, 480 * kScale + 40);
    if (!display.Ready()) GTEST_SKIP() << "no real-window test: Xvfb cannot start here: " << display.Problem();
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelton-record-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::string dir = pattern, disk = dir + "/disk", script = dir + "/session.script";
    std::filesystem::create_directory(disk);
    {
        std::ofstream data(disk + "/data.bin", std::ios::binary);
        for (int i = 0; i < 3000; ++i) data.put(static_cast<char>(i * 7 + 3));
    }
    const std::vector<std::string> machine{"--clock", "1995-07-08 10:20:30", "--drive", "C:=" + disk};
    std::vector<std::string> argv{RAVELTON_BINARY, "--scale", std::to_string(kScale), "--trace", dir + "/window.trace",
                                  "--record",      script};
    argv.insert(argv.end(), machine.begin(), machine.end());
    const std::map<std::string, std::optional<std::string>> environment{
        {"DISPLAY", display.Name()}, {"WAYLAND_DISPLAY", std::nullopt}, {"SHELL", "/bin/sh"}, {"SDL_AUDIODRIVER", "dummy"}};
    ChildProcess ravelton(argv, {environment, "/dev/null", dir + "/stderr.txt"});
    Finished found = display.Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Ravelton v2\\.7 - C: "});
    ASSERT_EQ(found.exitCode, 0) << ReadText(dir + "/stderr.txt");
    const std::string window = Lines(found.output).at(0);
    std::map<std::string, int> geometry;
    for (const std::string& line : Lines(display.Run({"xdotool", "getwindowgeometry", "--shell", window}).output))
        if (auto eq = line.find('='); eq != std::string::npos) geometry[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    User user;
    user.xdotool = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        EXPECT_EQ(display.Run(arguments).exitCode, 0);
    };
    user.at = [&](int x, int y) {
        return std::vector<std::string>{"mousemove", "--window", window, std::to_string(x * kScale), std::to_string(y * kScale)};
    };
    user.pointAt = [&](int x, int y) { Paced(user, user.at(x, y)); };
    user.copy = [&](const std::string& text) {
        std::ofstream(dir + "/clipboard.txt") << text;
        // xclip stays behind to answer for the clipboard, apart from this run.
        EXPECT_EQ(display.Run({"sh", "-c", "xclip -selection clipboard -i '" + dir + "/clipboard.txt' >/dev/null 2>&1"}).exitCode,
                  0);
    };
    GetParam().act(user);

    // The window's picture once it has settled (on a clock screen: just after its second changed).
    std::vector<std::uint32_t> shown(640 * 480), before;
    auto capture = [&] {
        auto screen = display.Screen();
        if (!screen) return false;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                shown[static_cast<std::size_t>(y * 640 + x)] = screen->At(geometry["X"] + x * kScale, geometry["Y"] + y * kScale);
        return true;
    };
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(GetParam().clock ? 5ms : 300ms);
        ASSERT_TRUE(capture());
        if (!before.empty() && (shown == before) != GetParam().clock) break;
        before = shown;
    }
    ravelton.Signal(SIGTERM);
    EXPECT_EQ(ravelton.Wait(20s), 0);

    const std::string recorded = ReadText(script);
    EXPECT_NE(recorded.find("\nat "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\nclose\n"), std::string::npos) << recorded;
    auto replay = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name + ".script") << text;
        std::vector<std::string> argv{RAVELTON_BINARY, "--headless",
                                      "--script",      dir + "/" + name + ".script",
                                      "--trace",       dir + "/" + name + ".trace",
                                      "--final-shot",  dir + "/" + name + ".png"};
        argv.insert(argv.end(), machine.begin(), machine.end());
        return RunToEnd(argv, {{{"SHELL", "/bin/sh"}}, "/dev/null", dir + "/" + name + ".err"}, 60s).exitCode;
    };
    // Whole, the replay ends where the session did: the close, taken as the program's Exit, after
    // the same trace.
    EXPECT_EQ(replay("whole", recorded), 0) << ReadText(dir + "/whole.err");
    EXPECT_GE(Lines(ReadText(dir + "/whole.trace")).size(), 3u);
    EXPECT_EQ(ReadText(dir + "/window.trace"), ReadText(dir + "/whole.trace")) << recorded;
    // Without the close it ends at the step the close came at, on the picture the window showed.
    const auto close = recorded.find("\nclose\n");
    EXPECT_EQ(replay("open", recorded.substr(0, close + 1) + recorded.substr(close + 7)), 3) << ReadText(dir + "/open.err");
    auto final = ReadPng(dir + "/open.png");
    ASSERT_TRUE(final) << "the replay's final shot";
    int differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) differing += (*final)[i] != shown[i];
    EXPECT_EQ(differing, 0) << "pixels of the replay's last picture that the window did not show\n" << recorded;
    if (!HasFailure()) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, RecordedWindowSession, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelton::testing
