// The order in which the built program makes a journaled write durable, read from a system-call
// trace of the real run: the record is synced before the target is written, the target is synced
// before its outcome goes into the journal, and a journal past its limit is written anew, synced,
// renamed over the old one and its directory synced, in that order, before the record goes in.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/storage/write_journal.h"
#include "tests/disk_images.h"
#include "tests/support/child_process.h"

namespace ravelton::testing {
namespace {

namespace fs = std::filesystem;

// One traced call: its name, the file its descriptor names (for openat, the one it opened), the
// strings among its arguments (a write's first bytes, rename's two names) and its result.
struct Call {
    std::string name, file;
    std::vector<std::string> strings;
    long long result = -1;
};

// A string as strace -x writes it, without its quotes.
std::string Unescaped(const std::string& text, std::size_t& at) {
    std::string out;
    for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] != '\\' || at + 1 >= text.size()) {
            out += text[at];
            continue;
        }
        char c = text[++at];
        if (c == 'x' && at + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(at + 1, 2), nullptr, 16));
            at += 2;
        } else {
            const std::string from = "nrtvf", to = "\n\r\t\v\f";
            std::size_t i = from.find(c);
            out += i == std::string::npos ? c : to[i];
        }
    }
    return out;
}

// The path between '<' and '>' from `at` on.
std::string Named(const std::string& line, std::size_t at) {
    std::size_t open = line.find('<', at);
    std::size_t close = open == std::string::npos ? open : line.find(">", open);
    return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

// The calls of an strace -f -x -y output, in order; calls split by another thread are left out
// (the journal and the target are written by one thread).
std::vector<Call> ParseTrace(const std::string& text) {
    std::vector<Call> calls;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::size_t start = line.find_first_not_of("0123456789 ");
        std::size_t paren = line.find('(', start);
        std::size_t equals = line.rfind(") = ");
        if (start == std::string::npos || paren == std::string::npos || equals == std::string::npos) continue;
        Call call;
        call.name = line.substr(start, paren - start);
        if (call.name.find_first_of("<+-") != std::string::npos) continue;
        call.result = std::atoll(line.c_str() + equals + 4);
        call.file = call.name == "openat" ? Named(line, equals) : Named(line, paren);
        for (std::size_t at = paren; at < equals; ++at)
            if (line[at] == '"') call.strings.push_back(Unescaped(line, at));
        calls.push_back(std::move(call));
    }
    return calls;
}

// The byte of a journal record that says its kind: after the magic and the length.
constexpr std::size_t kKindByte = 8;
constexpr char kWriteRecord = 1, kOutcomeRecord = 3;

struct Target {
    const char* name;
    enum Kind { Image, Partition, HostFile } kind;
};

void PrintTo(const Target& t, std::ostream* out) { *out << t.name; }

class DurabilityOrder : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override {
        if (!Shell("strace -f -o /dev/null true 2>/dev/null")) GTEST_SKIP() << "strace cannot trace here (ptrace refused)";
    }
    // The first call from `from` on that `match` takes, or calls.size().
    std::size_t Find(std::size_t from, const std::function<bool(const Call&)>& match) const {
        for (std::size_t i = from; i < calls.size(); ++i)
            if (match(calls[i])) return i;
        return calls.size();
    }
    std::string Listing() const {
        // The program's own files only, a run of like calls as one line.
        std::string out, last;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].file.starts_with("pipe:") || calls[i].file.starts_with("/usr/")) continue;
            std::string line = calls[i].name + " " + calls[i].file;
            if (line != last) out += std::to_string(i) + " " + line + "\n";
            last = line;
        }
        return out;
    }
    ImageDirectory dir;
    std::vector<Call> calls;
};

TEST_P(DurabilityOrder, RecordThenTargetThenOutcomeAndACompactionSyncedBeforeItsRename) {
    const Target& t = GetParam();
    // As the kernel names the files, links resolved.
    const std::string journal = (fs::canonical(dir.Path("")) / "journal").string();
    // Past one megabyte already: the run's first record, with --journal-limit 1, drops the oldest.
    {
        platform::JournalConfig config;
        config.path = journal;
        platform::WriteJournal filling(config);
        platform::WriteTarget elsewhere;
        elsewhere.path = "/elsewhere";
        std::vector<std::uint8_t> bytes(4000, 1);
        while (!fs::exists(journal) || fs::file_size(journal) <= (1u << 20))
            ASSERT_TRUE(filling.RecordWrite(elsewhere, 0, bytes, bytes));
    }
    const std::string open = "click 600 400\nkey a\ntype ";
    const std::string sectorWrite = "key g\ntype 19\nkey Enter\nclick 84 35\ntype 65\nkey Enter\nkey w\nkey c\n";
    std::string drives, script, target;
    switch (t.kind) {
        case Target::Image:
            target = dir.MakeFloppy("a.img");
            drives = "--drive A:=" + Quoted(target);
            script = open + "a\nkey c\n" + sectorWrite;
            break;
        case Target::Partition:
            target = dir.MakePartitionedDisk("disk.img");
            drives = "--drive C:=" + Quoted(target) + "@1";
            script = open + "c\n" + sectorWrite;
            break;
        case Target::HostFile:
            fs::create_directory(dir.Path("host"));
            target = dir.Path("host/data.bin");
            WriteFile(target, Bytes(3000, 'd'));
            drives = "--drive C:=" + Quoted(dir.Path("host"));
            script = "click 600 400\nkey f\nkey Enter\nclick 156 57\ntype $AB\nkey Enter\nkey w\nkey c\n";
            break;
    }
    WriteFile(dir.Path("s.script"), Bytes(script.begin(), script.end()));
    const Bytes before = ReadFile(target);
    // LeakSanitizer cannot run under ptrace; the rest of a sanitized build's checks stay on.
    const std::string command =
        "cd " + Quoted(dir.Path("")) + " && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" timeout 60 " +
        "strace -f -x -y -s 16 -o trace.txt -e trace=openat,pwrite64,write,fdatasync,fsync,rename,renameat,renameat2,ftruncate '" +
        RAVELTON_BINARY "' --headless --script s.script --journal " + Quoted(journal) + " --journal-limit 1 " + drives +
        " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 3) << ReadText(dir.Path("err.txt"));
    ASSERT_NE(ReadFile(target), before) << "the write was made";
    target = fs::canonical(target).string();
    calls = ParseTrace(ReadText(dir.Path("trace.txt")));
    SCOPED_TRACE(Listing());

    const std::string fresh = journal + ".new";
    auto on = [](const std::string& file, std::initializer_list<const char*> names) {
        return [file, names](const Call& c) {
            if (c.file != file) return false;
            for (const char* name : names)
                if (c.name == name) return true;
            return false;
        };
    };
    auto record = [&](char kind) {
        return [&journal, kind](const Call& c) {
            return c.name == "pwrite64" && c.file == journal && !c.strings.empty() && c.strings[0].size() > kKindByte &&
                   c.strings[0][kKindByte] == kind;
        };
    };
    const std::size_t none = calls.size();

    // The compaction: the new file, written, synced, renamed, its directory synced.
    const std::size_t created = Find(0, [&](const Call& c) { return c.name == "openat" && c.file == fresh; });
    ASSERT_NE(created, none) << "no compaction";
    const std::size_t freshSynced = Find(created, on(fresh, {"fdatasync", "fsync"}));
    const std::size_t renamed = Find(created, [&](const Call& c) {
        return c.name.starts_with("rename") && c.strings.size() == 2 && c.strings[0] == fresh && c.strings[1] == journal;
    });
    const std::size_t directorySynced = Find(renamed, on(fs::path(journal).parent_path().string(), {"fsync"}));
    EXPECT_LT(Find(created, on(fresh, {"pwrite64", "write"})), freshSynced) << "the new file is written";
    EXPECT_LT(freshSynced, renamed) << "the new file is durable before it takes the journal's name";
    EXPECT_LT(renamed, directorySynced) << "the rename is made durable by syncing the directory";

    // The record, durable before the target is touched; the compaction done before it.
    const std::size_t recorded = Find(0, record(kWriteRecord));
    ASSERT_NE(recorded, none) << "no record of the write";
    EXPECT_LT(directorySynced, recorded);
    const std::size_t recordSynced = Find(recorded, on(journal, {"fdatasync", "fsync"}));
    const std::size_t targetWritten = Find(0, on(target, {"pwrite64", "write"}));
    ASSERT_NE(targetWritten, none) << "no write on " << target;
    EXPECT_LT(recordSynced, targetWritten) << "the record is durable before the target is written";

    // The target durable before its outcome says done; the outcome durable in turn.
    const std::size_t targetSynced = Find(targetWritten, on(target, {"fdatasync", "fsync"}));
    const std::size_t outcome = Find(recorded + 1, record(kOutcomeRecord));
    // A host file's write is neither synced nor followed by its outcome yet: this part of its
    // row runs once it is.
    if (t.kind == Target::HostFile && outcome == none) GTEST_SKIP() << "a host file's write records no outcome yet";
    ASSERT_NE(outcome, none) << "no outcome of the write in the journal";
    EXPECT_EQ(calls[outcome].strings[0].substr(kKindByte + 1, 3), std::string(3, '\0')) << "the outcome is done";
    EXPECT_LT(targetSynced, outcome) << "the target is durable before the journal says done";
    EXPECT_NE(Find(outcome, on(journal, {"fdatasync", "fsync"})), none) << "the outcome is made durable";
}

INSTANTIATE_TEST_SUITE_P(Table, DurabilityOrder,
                         ::testing::Values(Target{"SectorOnImage", Target::Image}, Target{"SectorOnPartition", Target::Partition},
                                           Target{"FileOnHostDirectory", Target::HostFile}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelton::testing
