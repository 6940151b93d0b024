// The file chooser listing host directories of 100, 2,000 and 20,000 files, with 8.3 names and
// with long names that each need an alias: 20,000 may cost at most 100 ms and at most 3 times
// 2,000. And the file editor's page stepping through a 1 GiB sparse host file against a 64 KB
// one: a page costs one open, seek, read and close, so its time must not grow with the file
// (ratio under 1.5).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include "bench/scripted_run.h"

#include "app/program.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"

using namespace ravelton;

namespace {

std::string Repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

std::string MakeDirectory(const std::string& name) {
    std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// Microseconds per page over `pages` page-downs in the only file of the directory.
double MicrosPerPage(const std::string& directory, int pages) {
    std::string open = "click 600 400\nkey f\nkey Enter\n";
    double base = bench::ScriptMilliseconds(platform::MachineConfig::Default(directory), open + "key Esc\nkey q\n");
    double total = bench::ScriptMilliseconds(platform::MachineConfig::Default(directory),
                                             open + Repeat("key PgDn\n", pages) + "key Esc\nkey q\n");
    return (total - base) * 1000.0 / pages;
}

// A directory of `count` empty files named by `name`.
std::string MakeFiles(const std::string& tag, int count, std::string (*name)(int)) {
    std::string path = MakeDirectory("ravelton-bench-" + tag + "-" + std::to_string(count));
    for (int i = 0; i < count; ++i) std::ofstream(path + "/" + name(i)).close();
    return path;
}

std::string ShortName(int i) { return "f" + std::to_string(100000 + (i * 7919) % 100000) + ".dat"; }

// A camera's names: one prefix for all, so every alias is numbered in the same series.
std::string CameraName(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "IMG_2023%05d_%04d.jpg", (i * 7919) % 100000, i % 10000);
    return text;
}

// Milliseconds per opening of the chooser (find-first, find-next to the end or the table's
// 2,001 entries, and the sort): the best of five rounds of as many openings as fit in about half
// a second, so a busy machine shows less in the figure; a single opening when one takes seconds.
double MillisPerOpening(const std::string& directory) {
    std::string base = "click 600 400\n";
    std::string opening = "key f\nkey Esc\nkey Enter\n";
    auto config = platform::MachineConfig::Default(directory);
    auto run = [&](int openings) { return bench::ScriptMilliseconds(config, base + Repeat(opening, openings) + "key q\n"); };
    double without = run(0);
    double once = run(1) - without;
    if (once > 1000.0) return once;
    int openings = std::clamp(static_cast<int>(500.0 / std::max(once, 0.01)), 1, 50);
    double best = once;
    for (int round = 0; round < 5; ++round) {
        without = std::min(without, run(0));
        best = std::min(best, (run(openings) - without) / openings);
    }
    return best;
}

}  // namespace

int main() {
    bool met = true;
    struct Kind {
        const char* tag;
        const char* label;
        std::string (*name)(int);
    };
    for (const Kind& kind : {Kind{"short", "8.3 names", ShortName}, Kind{"long", "long names (aliases)", CameraName}}) {
        double ms[3] = {};
        const int counts[3] = {100, 2000, 20000};
        for (int i = 0; i < 3; ++i) {
            std::string directory = MakeFiles(kind.tag, counts[i], kind.name);
            ms[i] = MillisPerOpening(directory);
            std::filesystem::remove_all(directory);
            std::printf("chooser over %6d %s: %9.2f ms per listing and sort\n", counts[i], kind.label, ms[i]);
        }
        double ratio = ms[2] / ms[1];
        std::printf("  %s: 20,000 / 2,000 = %.2f (target <= 3), 20,000 in %.2f ms (target <= 100)\n", kind.label, ratio, ms[2]);
        met = met && ratio <= 3.0 && ms[2] <= 100.0;
    }

    std::string small = MakeDirectory("ravelton-bench-64k");
    std::ofstream(small + "/small.bin") << std::string(64 * 1024, 'x');
    std::string large = MakeDirectory("ravelton-bench-1g");
    std::ofstream(large + "/large.bin").close();
    if (::truncate((large + "/large.bin").c_str(), 1LL << 30) != 0) return 1;

    constexpr int kPages = 2000;
    double smallPage = MicrosPerPage(small, kPages);
    double largePage = MicrosPerPage(large, kPages);
    std::printf("page-down in a 64 KB file: %.1f us per page; in a 1 GiB sparse file: %.1f us per page\n", smallPage, largePage);
    std::printf("ratio 1 GiB / 64 KB: %.2f (target < 1.5)\n", largePage / smallPage);

    for (const std::string& d : {small, large}) std::filesystem::remove_all(d);
    return met && largePage / smallPage < 1.5 ? 0 : 2;
}
