// The sector editor stepping through 100,000 sectors in the headless runner, once on a 1.44 MB
// floppy image and once on a 4 GiB sparse FAT32 image. The time per step must not depend on
// the size of the volume: target ratio (4 GiB / floppy) under 1.5.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "bench/scripted_run.h"

#include <sys/stat.h>

#include "app/program.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"

using namespace ravelton;

namespace {

// The default machine with the image as drive D:.
platform::MachineConfig WithImage(const std::string& image) {
    auto config = platform::MachineConfig::Default("/tmp");
    config.Drive('D').kind = platform::DriveConfig::Kind::Image;
    config.Drive('D').hostPath = image;
    return config;
}

constexpr int kSteps = 100000;

// Microseconds per step of the editor on the image, the opening and closing not counted.
double PerStep(const std::string& image) {
    const std::string open = "click 600 400\nkey a\ntype d\n", close = "key Esc\nkey q\n";
    std::string steps = open;
    for (int i = 0; i < kSteps; ++i) steps += "key Down\n";
    double base = bench::ScriptMilliseconds(WithImage(image), open + close);
    double total = bench::ScriptMilliseconds(WithImage(image), steps + close);
    return (total - base) * 1000.0 / kSteps;
}

bool Make(const std::string& path, const std::string& options, const std::string& kilobytes) {
    std::filesystem::remove(path);
    std::string command = "mkfs.fat -C " + options + " '" + path + "' " + kilobytes + " >/dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace

int main() {
    std::string dir = (std::filesystem::temp_directory_path() / "ravelton-sector-bench").string();
    std::filesystem::create_directories(dir);
    std::string floppy = dir + "/floppy.img", big = dir + "/fat32-4g.img";
    if (!Make(floppy, "-F 12", "1440") || !Make(big, "-F 32", "4194304")) {
        std::fprintf(stderr, "mkfs.fat could not make the images in %s\n", dir.c_str());
        return 1;
    }
    double small = PerStep(floppy);
    double large = PerStep(big);
    std::printf("sector step with read and redraw, %d steps:\n", kSteps);
    std::printf("  1.44 MB floppy:      %.1f us per step\n", small);
    struct stat info {};
    stat(big.c_str(), &info);
    std::printf("  4 GiB sparse FAT32:  %.1f us per step (%.0f MB allocated of %.0f MB)\n", large,
                static_cast<double>(info.st_blocks) * 512 / 1e6, static_cast<double>(info.st_size) / 1e6);
    std::printf("  ratio %.2f (target < 1.5)\n", large / small);
    std::filesystem::remove_all(dir);
    return large / small < 1.5 ? 0 : 2;
}
