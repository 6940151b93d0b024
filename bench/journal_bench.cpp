// What the write journal adds to one sector write: 2,000 single-sector writes to a 1.44 MB image,
// each made durable (fdatasync), once without a journal and once with one on the same disk, its
// record made durable first. Target: under 1 ms added per write.
//   journal_bench [DIRECTORY]   (default: the current directory, on the disk to be measured)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/storage/image_file.h"
#include "platform/storage/write_journal.h"

using namespace ravelton;

namespace {

constexpr int kWrites = 2000;
constexpr std::uint64_t kSectors = 2880;

struct Figures {
    double mean, median, p99;  // microseconds per write
};

Figures Measure(const std::string& image, std::shared_ptr<platform::WriteJournal> journal) {
    auto opened = platform::ImageFile::Open(image, false);
    auto& file = opened.value();
    if (journal) file->Journal(journal, 0);
    std::mt19937 random(1995);
    std::vector<std::uint8_t> sector(512);
    std::vector<double> times;
    for (int i = 0; i < kWrites; ++i) {
        for (auto& b : sector) b = static_cast<std::uint8_t>(random());
        platform::SectorNumber at{random() % kSectors};
        auto start = std::chrono::steady_clock::now();
        if (!file->Write(at, sector)) {
            std::fprintf(stderr, "a write failed\n");
            std::exit(1);
        }
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    Figures f{};
    for (double t : times) f.mean += t / kWrites;
    std::sort(times.begin(), times.end());
    f.median = times[kWrites / 2];
    f.p99 = times[kWrites * 99 / 100];
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(argc > 1 ? argv[1] : ".") / "ravelton-journal-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string image = (dir / "floppy.img").string();
    std::ofstream(image, std::ios::binary).close();
    fs::resize_file(image, kSectors * 512);
    platform::JournalConfig config;
    config.path = (dir / "journal").string();
    Figures plain = Measure(image, nullptr);
    Figures journaled = Measure(image, std::make_shared<platform::WriteJournal>(config));
    double added = journaled.mean - plain.mean;
    std::printf("one 512-byte sector write with fdatasync, %d writes, in %s:\n", kWrites, fs::absolute(dir).c_str());
    std::printf("  without the journal:  mean %7.1f us  median %7.1f us  99th %7.1f us\n", plain.mean, plain.median, plain.p99);
    std::printf("  with the journal:     mean %7.1f us  median %7.1f us  99th %7.1f us\n", journaled.mean, journaled.median,
                journaled.p99);
    std::printf("  the journal adds %.1f us per write (target < 1000 us); journal %.0f KB\n", added,
                static_cast<double>(fs::file_size(config.path)) / 1024);
    fs::remove_all(dir);
    return added < 1000 ? 0 : 2;
}
