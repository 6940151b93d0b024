// Find in the editors, headless, beside grep on the same bytes:
// - the sector editor over a 4 GiB FAT32 image and the file editor over a 1.9 GiB file, both in
//   the page cache, the hit at the very end: at most 1.5 times `grep -c -a -F` and >= 1 GB/s;
// - the memory editor's whole 1.1 MB: under 20 ms;
// - a hit in the first sector: about what a Goto costs;
// - memory: at most 4 MiB more resident than the same run without the search.
// Each run is a child process, so its peak resident size is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/program.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "tests/support/built_machine.h"

using namespace ravelton;

namespace {

struct Measured {
    double ms = 0;
    double peakMiB = 0;
    std::string found;  // the run's find line
};

Measured Once(const platform::MachineConfig& config, const std::string& script) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        auto parsed = platform::ParseScript(script);
        platform::HeadlessFrontend frontend(parsed.value());
        std::ostringstream lines;
        platform::Trace trace(&lines);
        auto machineBuilt = ravelton::testing::BuiltMachine(config, frontend, trace);
        platform::Machine& machine = *machineBuilt;
        const auto start = std::chrono::steady_clock::now();
        try {
            Program(machine).Run();
        } catch (const platform::ProgramTerminated&) {
        } catch (const platform::ScriptExhausted&) {}
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::string found;
        std::istringstream in(lines.str());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("find ", 0) == 0) found = line;
        const std::string out = std::to_string(ms) + "\n" + found + "\n";
        if (write(fds[1], out.data(), out.size()) < 0) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Measured m;
    std::istringstream in(out);
    std::string ms;
    std::getline(in, ms);
    m.ms = std::atof(ms.c_str());
    std::getline(in, m.found);
    m.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return m;
}

// The fastest of three runs: the page cache and the CPU at their best for each.
Measured Best(const platform::MachineConfig& config, const std::string& script) {
    Measured best = Once(config, script);
    for (int i = 0; i < 2; ++i) {
        Measured m = Once(config, script);
        if (m.ms < best.ms) best = m;
    }
    return best;
}

double GrepMs(const std::string& pattern, const std::string& path) {
    double best = 1e30;
    // To a file: writing to /dev/null, grep would stop at its first hit.
    const std::string command = "grep -c -a -F '" + pattern + "' '" + path + "' >'" + path + ".count'";
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) < 0) std::exit(1);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Text of words and punctuation, a mebibyte of it repeated from `from` to `size`, with the
// pattern as the last bytes before `end`.
bool Fill(const std::string& path, std::uint64_t from, std::uint64_t size, std::uint64_t end, const std::string& last) {
    std::string block;
    std::uint32_t x = 2027;
    auto next = [&x] { return x = x * 1103515245u + 12345u, (x >> 16) & 0x7FFF; };
    static constexpr char kLetters[] = "etaoinshrdlucmfwypvbgkjqxz";
    while (block.size() < (1u << 20)) {
        const std::uint32_t length = 1 + next() % 9;
        for (std::uint32_t i = 0; i < length; ++i) block.push_back(kLetters[next() % 26]);
        const std::uint32_t r = next() % 20;
        block.push_back(r == 0 ? '\n' : r == 1 ? ',' : r == 2 ? '-' : r == 3 ? '.' : ' ');
    }
    block.resize(1u << 20);
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!out) {
        std::ofstream create(path, std::ios::binary);
        out.open(path, std::ios::in | std::ios::out | std::ios::binary);
    }
    out.seekp(static_cast<std::streamoff>(from));
    for (std::uint64_t at = from; at < size; at += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), size - at)));
    out.seekp(static_cast<std::streamoff>(end - last.size()));
    out.write(last.data(), static_cast<std::streamsize>(last.size()));
    return static_cast<bool>(out);
}

void Warm(const std::string& path) {
    const std::string command = "cat '" + path + "' >/dev/null";
    if (std::system(command.c_str()) < 0) std::exit(1);
}

platform::MachineConfig Machine(const std::string& start, const std::string& image) {
    auto config = platform::MachineConfig::Default(start);
    if (!image.empty()) {
        config.Drive('D').kind = platform::DriveConfig::Kind::Image;
        config.Drive('D').hostPath = image;
    }
    return config;
}

std::string Find(const std::string& pattern) { return "key f\ntype " + pattern + "\nkey Enter\n"; }

bool Side(const char* what, const Measured& run, const Measured& base, double grepMs, double bytes) {
    const double ms = run.ms - base.ms;
    const double gbs = bytes / (ms / 1000.0) / 1e9;
    const double extra = run.peakMiB - base.peakMiB;
    std::printf("%s: find %.0f ms (%.2f GB/s), grep %.0f ms, ratio %.2f (target <= 1.5), resident +%.1f MiB\n  %s\n", what, ms,
                gbs, grepMs, ms / grepMs, extra, run.found.c_str());
    return ms <= 1.5 * grepMs && gbs >= 1.0 && extra <= 4.0;
}

}  // namespace

int main() {
    const std::string dir = (std::filesystem::temp_directory_path() / "ravelton-find-bench").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/files");
    const std::string image = dir + "/fat32-4g.img", file = dir + "/files/big.bin";
    const std::string pattern = "INVOICE-2027-0042";
    const std::uint64_t imageBytes = 4ull << 30, fileBytes = 1945ull << 20;
    const std::string make = "mkfs.fat -C -F 32 '" + image + "' 4194304 >/dev/null";
    if (std::system(make.c_str()) != 0) return 1;
    // The volume's last sector, which the sector editor's search ends with, lies a little before
    // the end of the image.
    std::uint32_t volumeSectors = 0;
    {
        std::ifstream boot(image, std::ios::binary);
        unsigned char field[4] = {};
        boot.seekg(32);
        boot.read(reinterpret_cast<char*>(field), 4);
        volumeSectors = field[0] | field[1] << 8 | field[2] << 16 | std::uint32_t{field[3]} << 24;
    }
    if (!Fill(image, 64u << 20, imageBytes, std::uint64_t{volumeSectors} * 512, pattern) ||
        !Fill(file, 0, fileBytes, fileBytes, pattern)) {
        std::fprintf(stderr, "could not make the files in %s\n", dir.c_str());
        return 1;
    }
    bool ok = true;
    const std::string quit = "key Esc\nkey q\n";

    Warm(image);
    const std::string sectors = "click 600 400\nkey a\ntype d\n";
    // A search takes the script's next line at each look at the keyboard: as many waits as it
    // looks, and more, before the keys that end the run.
    std::string wait;
    for (int i = 0; i < 600; ++i) wait += "wait 1\n";
    const Measured sectorBase = Best(Machine("/tmp", image), sectors + wait + quit);
    const Measured sectorFind = Best(Machine("/tmp", image), sectors + Find(pattern) + wait + quit);
    ok &= Side("sector editor, 4 GiB image", sectorFind, sectorBase, GrepMs(pattern, image), double(imageBytes));
    const Measured sectorHex = Best(Machine("/tmp", image), sectors + Find("$49 4E 56 ?? 49 43 45") + wait + quit);
    ok &= Side("sector editor, hex with ??", sectorHex, sectorBase, GrepMs(pattern, image), double(imageBytes));

    // A hit in the boot sector beside a Goto to it.
    const Measured gotoRun = Best(Machine("/tmp", image), sectors + "key g\ntype 0\nkey Enter\n" + quit);
    const Measured early = Best(Machine("/tmp", image), sectors + Find("mkfs.fat") + quit);
    const Measured none = Best(Machine("/tmp", image), sectors + quit);
    std::printf("a hit in the first sector: %.1f ms, a Goto: %.1f ms (beyond opening)\n  %s\n", early.ms - none.ms,
                gotoRun.ms - none.ms, early.found.c_str());
    ok &= early.ms - none.ms < 20.0;

    Warm(file);
    const std::string files = "click 600 400\nkey f\nkey Enter\n";
    const Measured fileBase = Best(Machine(dir + "/files", ""), files + wait + quit);
    const Measured fileFind = Best(Machine(dir + "/files", ""), files + Find(pattern) + wait + quit);
    ok &= Side("file editor, 1.9 GiB file", fileFind, fileBase, GrepMs(pattern, file), double(fileBytes));

    // The memory editor: the whole address space, no hit; beside a Convert, which also asks
    // and shows a box.
    const std::string memory = "click 600 400\nkey m\n";
    const Measured memoryBase = Best(Machine("/tmp", ""), memory + "key c\ntype 1\nkey Enter\nkey Enter\n" + quit);
    const Measured memoryFind = Best(Machine("/tmp", ""), memory + Find("zqxzqxzq") + "key Enter\n" + quit);
    std::printf("memory editor, 1.1 MB, no hit: %.1f ms (target < 20), resident +%.1f MiB\n  %s\n", memoryFind.ms - memoryBase.ms,
                memoryFind.peakMiB - memoryBase.peakMiB, memoryFind.found.c_str());
    ok &= memoryFind.ms - memoryBase.ms < 20.0;

    std::filesystem::remove_all(dir);
    return ok ? 0 : 2;
}
