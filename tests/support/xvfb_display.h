#pragma once
// A virtual X display of its own for a test or benchmark, with its screen readable as pixels.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace ravelton::testing {

struct ScreenImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row-major
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

class XvfbDisplay {
public:
    // Starts Xvfb on a free display number; Ready() is false, with Problem() saying why, when it
    // cannot start here.
    XvfbDisplay(int width, int height);
    ~XvfbDisplay();

    bool Ready() const { return !name_.empty(); }
    const std::string& Problem() const { return problem_; }
    const std::string& Name() const { return name_; }  // ":N"
    // What the screen shows now, from the server's own frame buffer.
    std::optional<ScreenImage> Screen() const;
    // The file the server keeps its frame buffer in (an X window dump it writes in place).
    std::string FrameBufferFile() const { return directory_ + "/Xvfb_screen0"; }
    // Runs an X client (xdotool ...) on this display; its exit code and standard output.
    Finished Run(const std::vector<std::string>& argv) const;

private:
    std::string directory_;
    std::string name_;
    std::string problem_;
    std::unique_ptr<ChildProcess> server_;
};

}  // namespace ravelton::testing
