// The memory --history and --undo hold on a large journal: one of MEGABYTES (default 2048) of
// small records, made straight into a file, then the built program run on it, each run's peak
// resident set taken from the kernel (wait4). Target: under 16 MiB whatever the journal's size.
//   journal_read_bench [DIRECTORY] [MEGABYTES] [BYTES PER WRITE]
// (default: the current directory, 2048, 8: records of about 110 bytes, the most for the size)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/storage/journal_record.h"

using namespace ravelton;

namespace {

// status holds the exit code, or -1 when the child did not exit by itself; peakKb is in KiB, the
// unit Linux uses for ru_maxrss, so dividing by 1024 gives MiB.
struct Run {
    int status;
    long peakKb;
    double seconds;
};

// Runs the built program once as a child process. wait4 reports the usage of that one child, so a
// hungry earlier run cannot raise the figure of a later one, as a total over all children would.
// The time covers the fork and the exec as well.
Run Measure(const std::vector<std::string>& arguments) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child == 0) {
        // The listing goes to /dev/null so that it does not mix with the table printed here;
        // standard error stays open, so the child's complaints are still seen.
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        // execv wants the program's own name first and a null pointer last. The strings belong to
        // the caller's vector and outlive the call. If the exec fails, the child leaves with 127,
        // which the table then shows as its exit code.
        std::vector<char*> argv{const_cast<char*>(RAVELTON_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(RAVELTON_BINARY, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path dir = fs::absolute(fs::path(argc > 1 ? argv[1] : ".") / "ravelton-journal-read-bench");
    // Text that is not a number gives 0, and the filling loop then writes nothing: the journal
    // holds just the header and the last two records.
    std::uint64_t megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2048;
    std::size_t bytes = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 8;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all);
    std::string journal = (dir / "journal").string(), target = (dir / "t.bin").string();
    std::ofstream(target, std::ios::binary) << std::string(4096, 'x');
    // The device and inode numbers go into the last two records, which name this file as their
    // target.
    struct stat st {};
    ::stat(target.c_str(), &st);

    // Writes to a file that is not there, every fourth undone, then two to a real one whose bytes
    // they left there, for the two undos.
    auto start = std::chrono::steady_clock::now();
    std::ofstream out(journal, std::ios::binary);
    out.write(reinterpret_cast<const char*>(platform::journal_format::kFileHeader), sizeof platform::journal_format::kFileHeader);
    // size counts the bytes written so far, header included, so the loop below stops on the length
    // of the file, not on a number of records.
    std::uint64_t size = sizeof platform::journal_format::kFileHeader, sequence = 0, records = 0;
    platform::JournalRecord r;
    r.time = 1700000000;
    r.target = {"/gone/x.img", 1, 2, 0};
    r.before.assign(bytes, 0);
    r.after.assign(bytes, 1);
    // Shifting by 20 turns MiB into bytes: 2048 becomes 2,147,483,648. The last pass may go past
    // that by a record or two.
    while (size < (megabytes << 20)) {
        r.kind = platform::JournalRecord::Kind::Write;
        r.sequence = ++sequence;
        r.offset = sequence * bytes;
        std::vector<std::uint8_t> encoded = platform::EncodeRecord(r);
        // The undo takes a sequence number of its own: write 4 is undone by record 5, the next
        // writes are 6, 7 and 8, and 8 is undone by record 9. Numbers stay unbroken and rising
        // through the file.
        if (sequence % 4 == 0) {
            platform::JournalRecord undo = r;
            undo.kind = platform::JournalRecord::Kind::Undo;
            undo.undoes = r.sequence;
            undo.sequence = ++sequence;
            std::vector<std::uint8_t> more = platform::EncodeRecord(undo);
            encoded.insert(encoded.end(), more.begin(), more.end());
            // Counts the undo; the write it belongs to is counted after the output below.
            ++records;
        }
        out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
        size += encoded.size();
        ++records;
    }
    // These are the newest records, one for each --undo run below. With the default 8 bytes they
    // cover offsets 0 to 7 and 512 to 519 of the target, which is all 'x', the same as their after
    // bytes.
    for (int n = 0; n < 2; ++n) {
        r.kind = platform::JournalRecord::Kind::Write;
        r.sequence = ++sequence;
        r.target = {target, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), 0};
        r.offset = 512u * static_cast<unsigned>(n);
        r.before.assign(bytes, 'o');
        r.after.assign(bytes, 'x');
        std::vector<std::uint8_t> encoded = platform::EncodeRecord(r);
        out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
        size += encoded.size();
        ++records;
    }
    // Closing flushes the stream's buffer; the child processes read the file by its path and must
    // find all of it.
    out.close();
    fs::permissions(journal, fs::perms::owner_read | fs::perms::owner_write);
    std::printf("a journal of %llu MiB, %llu records of %llu bytes on average, made in %.1f s (%s)\n",
                static_cast<unsigned long long>(size >> 20), static_cast<unsigned long long>(records),
                static_cast<unsigned long long>(size / records),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), journal.c_str());

    std::string empty = (dir / "empty").string();
    // The cases run in this order and share one journal, so the second undo works on what the
    // first one left.
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"--history, no journal yet", {"--history", "--journal", empty}},
        {"--history", {"--history", "--journal", journal}},
        {"--undo (limit 4096 MB)", {"--undo", "--journal", journal, "--journal-limit", "4096"}},
        {"--undo (limit 64 MB: drops)", {"--undo", "--journal", journal}},
    };
    long worst = 0;
    for (const Case& c : cases) {
        Run run = Measure(c.arguments);
        std::printf("  %-30s exit %d  peak resident %7.1f MiB  %6.1f s\n", c.what, run.status, run.peakKb / 1024.0, run.seconds);
        // Compares pointers, not text: c refers to the array's own element, so just the first
        // case, which has no journal to read, is left out of the maximum.
        if (c.what != cases[0].what) worst = std::max(worst, run.peakKb);
    }
    std::printf("  the most held: %.1f MiB (target < 16 MiB)\n", worst / 1024.0);
    fs::remove_all(dir);
    return worst < 16 * 1024 ? 0 : 2;
}
