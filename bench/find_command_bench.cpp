// ravelton --find beside grep -c -a -F on the same file, in one run: a 4 GiB FAT32 image whose
// data area is full of bytes (in the page cache), and a 100 GiB sparse FAT32 image with a few
// MiB of bytes in it. Best of three each; the peak resident memory of --find against its own
// over a tiny file. Targets: at most 1.5 times grep's time, at least 1 GB/s, at most 4 MiB more.
// Output goes to a file: grep writing to /dev/null stops at its first hit. On the sparse image
// grep takes -z, else the holes' 100 GiB without a newline are one line it holds whole.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char kPattern[] = "INVOICE 2027";
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

struct Timed {
    double ms = 1e30;
    long maxRssKb = 0;
    int status = 0;
};

// Runs the command with its output to `output`; the best time of three and its peak memory.
Timed Run(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
    Timed best;
    for (int round = 0; round < 3; ++round) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
            best.status = -1;
            return best;
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        posix_spawn_file_actions_destroy(&actions);
        best.ms = std::min(best.ms, ms);
        best.maxRssKb = std::max(best.maxRssKb, usage.ru_maxrss);
        best.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return best;
}

// Fills `bytes` bytes of the image from `offset` with random bytes, the pattern in a few places.
bool Fill(const std::string& image, std::uint64_t offset, std::uint64_t bytes) {
    int fd = ::open(image.c_str(), O_WRONLY);
    if (fd < 0) return false;
    std::vector<std::uint8_t> block(8 * kMiB);
    std::mt19937_64 random(42);
    for (std::size_t i = 0; i + 8 <= block.size(); i += 8) {
        std::uint64_t r = random();
        std::copy_n(reinterpret_cast<const std::uint8_t*>(&r), 8, block.begin() + static_cast<std::ptrdiff_t>(i));
    }
    bool ok = true;
    for (std::uint64_t done = 0; ok && done < bytes; done += block.size()) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), bytes - done));
        ok = ::pwrite(fd, block.data(), n, static_cast<off_t>(offset + done)) == static_cast<ssize_t>(n);
    }
    for (std::uint64_t hit = 0; ok && hit < 4; ++hit) {
        std::uint64_t at = offset + bytes / 4 * hit + 12345;
        ok = ::pwrite(fd, kPattern, sizeof kPattern - 1, static_cast<off_t>(at)) == sizeof kPattern - 1;
    }
    ::close(fd);
    return ok;
}

void Compare(const char* what, const std::string& image, std::uint64_t size, bool nulLines) {
    const std::string output = image + ".out";
    Timed grep = Run(nulLines ? std::vector<std::string>{"grep", "-c", "-a", "-F", "-z", kPattern, image}
                              : std::vector<std::string>{"grep", "-c", "-a", "-F", kPattern, image},
                     output);
    Timed find = Run({RAVELTON_BINARY, "--find", kPattern, image}, output);
    std::printf("%s:\n", what);
    std::printf("  grep -c -a -F%s: %9.1f ms (exit %d)\n", nulLines ? " -z" : "   ", grep.ms, grep.status);
    std::printf("  ravelton --find:    %9.1f ms (exit %d), %.2f GB/s, %.2f times grep's time, peak %ld KB\n", find.ms,
                find.status, static_cast<double>(size) / (find.ms * 1e6), find.ms / grep.ms, find.maxRssKb);
}

}  // namespace

int main() {
    std::string dir = (std::filesystem::temp_directory_path() / "ravelton-find-command-bench").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string small = dir + "/small.img", big = dir + "/fat32-4g.img", sparse = dir + "/fat32-100g.img";
    const std::uint64_t bigBytes = 4096 * kMiB, sparseBytes = 100 * 1024 * kMiB;
    std::string make = "mkfs.fat -C -F 12 '" + small + "' 1440 >/dev/null && mkfs.fat -C -F 32 '" + big + "' " +
                       std::to_string(bigBytes / 1024) + " >/dev/null && mkfs.fat -C -F 32 '" + sparse + "' " +
                       std::to_string(sparseBytes / 1024) + " >/dev/null";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "mkfs.fat could not make the images in %s\n", dir.c_str());
        return 1;
    }
    // All but the first 64 MiB (boot sector, FATs) is data; the 100 GiB one has 64 MiB of it.
    if (!Fill(big, 64 * kMiB, bigBytes - 64 * kMiB) || !Fill(sparse, sparseBytes / 2, 64 * kMiB)) {
        std::fprintf(stderr, "could not fill the images\n");
        return 1;
    }
    Timed baseline = Run({RAVELTON_BINARY, "--find", kPattern, small});
    std::printf("ravelton --find over a 1.44 MB floppy: peak %ld KB\n", baseline.maxRssKb);
    Run({"cat", big});  // into the page cache
    Compare("4 GiB FAT32 image in the page cache", big, bigBytes, false);
    Compare("100 GiB sparse FAT32 image", sparse, sparseBytes, true);
    std::filesystem::remove_all(dir);
    return 0;
}
