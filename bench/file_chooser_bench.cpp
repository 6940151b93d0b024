// The file chooser listing and sorting a directory of 2,000 host files, and the file editor's
// page stepping through a 1 GiB sparse host file against a 64 KB one: a page costs one open,
// seek, read and close, so its time must not grow with the file (ratio under 1.5).
#include <unistd.h>

#include "bench/scripted_run.h"
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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
    double total = bench::ScriptMilliseconds(platform::MachineConfig::Default(directory), open + Repeat("key PgDn\n", pages) + "key Esc\nkey q\n");
    return (total - base) * 1000.0 / pages;
}

}  // namespace

int main() {
    std::string many = MakeDirectory("ravelton-bench-2000");
    for (int i = 0; i < 2000; ++i) std::ofstream(many + "/f" + std::to_string(100000 + (i * 7919) % 100000) + ".dat") << i;
    constexpr int kOpenings = 20;
    std::string base = "click 600 400\n";
    double without = bench::ScriptMilliseconds(platform::MachineConfig::Default(many), base + "key q\n");
    double with = bench::ScriptMilliseconds(platform::MachineConfig::Default(many), base + Repeat("key f\nkey Esc\nkey Enter\n", kOpenings) + "key q\n");
    std::printf("chooser over 2,000 files: %.2f ms per listing and sort (%d openings)\n", (with - without) / kOpenings,
                kOpenings);

    std::string small = MakeDirectory("ravelton-bench-64k");
    std::ofstream(small + "/small.bin") << std::string(64 * 1024, 'x');
    std::string large = MakeDirectory("ravelton-bench-1g");
    std::ofstream(large + "/large.bin").close();
    if (::truncate((large + "/large.bin").c_str(), 1LL << 30) != 0) return 1;

    constexpr int kPages = 2000;
    double smallPage = MicrosPerPage(small, kPages);
    double largePage = MicrosPerPage(large, kPages);
    std::printf("page-down in a 64 KB file: %.1f us per page; in a 1 GiB sparse file: %.1f us per page\n", smallPage,
                largePage);
    std::printf("ratio 1 GiB / 64 KB: %.2f (target < 1.5)\n", largePage / smallPage);

    for (const std::string& d : {many, small, large}) std::filesystem::remove_all(d);
    return largePage / smallPage < 1.5 ? 0 : 2;
}
