// Memory of Ravelton in a window (the scale of 2 on a 1920x1080 desktop): the peak resident set
// (VmHWM) in the main loop, then with a 1 GiB sparse file open in the file editor. Also what it
// has loaded for the picture. Target: at most 30 MiB.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/window_watch.h"

using namespace std::chrono_literals;
namespace bench = ravelton::bench;

namespace {

double MiB(long long kilobytes) { return static_cast<double>(kilobytes) / 1024; }

}  // namespace

int main() {
    const std::string directory = (std::filesystem::temp_directory_path() / "ravelton-bench-memory").string();
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    std::ofstream(directory + "/large.bin").close();
    if (::truncate((directory + "/large.bin").c_str(), 1LL << 30) != 0) return 1;

    int failed = 0;
    {
        bench::WindowSession session({directory, {}, {}});
        if (!session.Problem().empty()) {
            std::fprintf(stderr, "memory: %s\n", session.Problem().c_str());
            return 1;
        }
        if (!session.Do({bench::Click(600, 400)})) {
            std::fprintf(stderr, "memory: the window did not reach the main loop\n");
            return 1;
        }
        std::this_thread::sleep_for(1s);
        const long long mainLoop = bench::StatusKilobytes(session.Pid(), "VmHWM");
        std::printf("in the main loop: peak resident %.1f MiB (now %.1f MiB)\n", MiB(mainLoop),
                    MiB(bench::StatusKilobytes(session.Pid(), "VmRSS")));
        if (!session.Do({bench::Key("f", "f"), bench::Key("Return", "Enter")})) {
            std::fprintf(stderr, "memory: the window did not show the file editor on the 1 GiB file\n");
            failed = 1;
        }
        std::this_thread::sleep_for(1s);
        const long long editor = bench::StatusKilobytes(session.Pid(), "VmHWM");
        std::printf("with a 1 GiB sparse file in the file editor: peak resident %.1f MiB (now %.1f MiB; target at most 30 MiB)\n",
                    MiB(editor), MiB(bench::StatusKilobytes(session.Pid(), "VmRSS")));
        std::string notable;
        for (const std::string& library : bench::LoadedLibraries(session.Pid()))
            for (const char* name : {"libGL", "libEGL", "libLLVM", "_dri", "libgallium", "libvulkan"})
                if (library.find(name) != std::string::npos) {
                    notable += " " + library;
                    break;
                }
        std::printf("GL or LLVM loaded:%s\n", notable.empty() ? " none" : notable.c_str());
    }
    std::filesystem::remove_all(directory);
    return failed;
}
