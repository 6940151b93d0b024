#include "tests/support/xvfb_display.h"

#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace ravelton::testing {
namespace {

constexpr int kStartSeconds = 10;

std::uint32_t Big32(const std::string& data, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 3]));
}

// The server's frame buffer file is an X window dump: a big-endian header, a colour map, then
// the pixels; Xvfb's 24-bit screens keep 32-bit little-endian pixels.
std::optional<ScreenImage> ParseWindowDump(const std::string& data) {
    if (data.size() < 100) return std::nullopt;
    const std::uint32_t headerSize = Big32(data, 0), format = Big32(data, 8), width = Big32(data, 16), height = Big32(data, 20),
                        byteOrder = Big32(data, 28), bitsPerPixel = Big32(data, 44), bytesPerLine = Big32(data, 48),
                        colours = Big32(data, 76);
    constexpr std::uint32_t kZPixmap = 2, kLsbFirst = 0, kColourEntrySize = 12;
    const std::size_t start = headerSize + std::size_t{colours} * kColourEntrySize;
    if (format != kZPixmap || bitsPerPixel != 32 || byteOrder != kLsbFirst ||
        data.size() < start + std::size_t{bytesPerLine} * height)
        return std::nullopt;
    ScreenImage image{static_cast<int>(width), static_cast<int>(height), {}};
    image.pixels.resize(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(&image.pixels[std::size_t{y} * width], data.data() + start + std::size_t{y} * bytesPerLine,
                    std::size_t{width} * 4);
    for (auto& pixel : image.pixels) pixel &= 0xFFFFFF;
    return image;
}

}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelton-xvfb-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        problem_ = "no temporary directory for its frame buffer";
        return;
    }
    directory_ = pattern;
    int pipe_[2];
    if (pipe(pipe_) != 0) {
        problem_ = "no pipe to learn its display number";
        return;
    }
    // The server picks a free display number itself and writes it to the pipe once it is ready.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(pipe_[1]), "-screen", "0",
                                                                screen, "-fbdir", directory_, "-nolisten", "tcp", "-noreset"},
                                       ChildProcess::Options{{}, "/dev/null", directory_ + "/server.log"});
    close(pipe_[1]);
    std::string number;
    pollfd wait{pipe_[0], POLLIN, 0};
    while (poll(&wait, 1, kStartSeconds * 1000) == 1) {
        char c = 0;
        if (read(pipe_[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    close(pipe_[0]);
    if (number.empty()) {
        problem_ = server_->Running()
                       ? "Xvfb did not report a display within " + std::to_string(kStartSeconds) + " s"
                       : "Xvfb is not installed or exited at once (" + ReadText(directory_ + "/server.log").substr(0, 200) + ")";
        return;
    }
    name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() {
    server_.reset();
    std::error_code ec;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ec);
}

std::optional<ScreenImage> XvfbDisplay::Screen() const { return ParseWindowDump(ReadText(directory_ + "/Xvfb_screen0")); }

Finished XvfbDisplay::Run(const std::vector<std::string>& argv) const {
    return RunToEnd(argv, ChildProcess::Options{{{"DISPLAY", name_}}});
}

}  // namespace ravelton::testing
