// The built program keeps its write journal under $XDG_STATE_HOME: every run a test starts gets
// a directory of this test process's own, never the user's ~/.local/state, and no display.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct StateHome {
    StateHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ravelton-state-XXXXXX").string();
        if (mkdtemp(pattern.data())) directory = pattern;
        ::setenv("XDG_STATE_HOME", directory.empty() ? "/nonexistent/ravelton-test-state" : directory.c_str(), 1);
        // Nor the desktop the tests were started from: there a refusal would wait in a box for
        // someone to close it. The tests that want a display name their own.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
    }
    ~StateHome() {
        std::error_code ec;
        if (!directory.empty()) std::filesystem::remove_all(directory, ec);
    }
    std::string directory;
};

// Made before main, so no test can start the binary without it.
const StateHome kStateHome;

}  // namespace
