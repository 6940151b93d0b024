// The order in which the built program makes a journaled write durable, read from a system-call
// trace of the real run: the record is synced before the target is written, the target is synced
// before its outcome goes into the journal, and a journal past its limit is written anew, synced,
// renamed over the old one and its directory synced, in that order, before the record goes in;
// a journal the run makes is lasting before its first record, and an undo keeps a write's order.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/storage/write_journal.h"
#include "tests/fixtures/disk_images.h"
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
constexpr char kWriteRecord = 1, kUndoRecord = 2, kOutcomeRecord = 3;

struct Target {
    const char* name;
    enum Kind { Image, Partition, FileOnImage, HostFile } kind;
    int writes;  // of the target in one run: a file on an image adds its directory entry's stamp
};

void PrintTo(const Target& t, std::ostream* out) { *out << t.name; }

class DurabilityOrder : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override {
        if (!Shell("strace -f -o /dev/null true 2>/dev/null"))
            GTEST_SKIP() << "strace cannot trace here (not installed, or ptrace refused)";
        // As the kernel names the files, links resolved.
        home = fs::canonical(dir.Path("")).string();
        journal = home + "/journal";
        const std::string open = "click 600 400\nkey a\ntype ";
        const std::string sectorWrite = "key g\ntype 19\nkey Enter\nclick 84 35\ntype 65\nkey Enter\nkey w\nkey c\n";
        const std::string fileWrite = "click 600 400\nkey f\nkey Enter\nclick 156 57\ntype $AB\nkey Enter\nkey w\nkey c\n";
        std::string script;
        switch (GetParam().kind) {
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
            case Target::FileOnImage:
                target = dir.MakeFloppy("a.img");
                WriteFile(dir.Path("DATA.BIN"), Bytes(3000, 'd'));
                EXPECT_TRUE(Shell("mcopy -i " + Quoted(target) + " " + Quoted(dir.Path("DATA.BIN")) + " ::/"));
                drives = "--drive C:=" + Quoted(target);
                script = fileWrite;
                break;
            case Target::HostFile:
                fs::create_directory(dir.Path("host"));
                target = dir.Path("host/data.bin");
                WriteFile(target, Bytes(3000, 'd'));
                drives = "--drive C:=" + Quoted(dir.Path("host"));
                script = fileWrite;
                break;
        }
        target = fs::canonical(target).string();
        WriteFile(dir.Path("s.script"), Bytes(script.begin(), script.end()));
    }
    // The built program with the arguments under strace; its exit code, and its calls in `calls`.
    int Traced(const std::string& arguments) {
        // LeakSanitizer cannot run under ptrace; the rest of a sanitized build's checks stay on.
        const std::string command = "cd " + Quoted(home) +
                                    " && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" timeout 60 " +
                                    "strace -f -x -y -s 16 -o trace.txt "
                                    "-e trace=openat,pwrite64,write,fdatasync,fsync,rename,renameat,renameat2,ftruncate '" +
                                    RAVELTON_BINARY "' " + arguments + " >out.txt 2>err.txt";
        int status = std::system(command.c_str());
        calls = ParseTrace(ReadText(dir.Path("trace.txt")));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The editing run, with the journal.
    int Edit(const std::string& more = "") {
        return Traced("--headless --script s.script --journal " + Quoted(journal) + " " + more + " " + drives);
    }
    // The first call from `from` on that `match` takes, or calls.size().
    std::size_t Find(std::size_t from, const std::function<bool(const Call&)>& match) const {
        for (std::size_t i = from; i < calls.size(); ++i)
            if (match(calls[i])) return i;
        return calls.size();
    }
    // A sync, or the call named, on the file.
    static std::function<bool(const Call&)> On(const std::string& file,
                                               std::initializer_list<const char*> names = {"fdatasync", "fsync"}) {
        std::vector<std::string> kept(names.begin(), names.end());
        return
            [file, kept](const Call& c) { return c.file == file && std::find(kept.begin(), kept.end(), c.name) != kept.end(); };
    }
    // The append of a journal record of the kind.
    std::function<bool(const Call&)> Record(char kind) const {
        return [this, kind](const Call& c) {
            return c.name == "pwrite64" && c.file == journal && !c.strings.empty() && c.strings[0].size() > kKindByte &&
                   c.strings[0][kKindByte] == kind;
        };
    }
    // Each write of the target: the record of the kind before it is durable before it, the
    // target is durable before the outcome after it says done, and that outcome in turn.
    void ExpectRecordTargetOutcome(char kind) {
        const std::size_t none = calls.size();
        const auto isRecord = Record(kind), isOutcome = Record(kOutcomeRecord), written = On(target, {"pwrite64", "write"});
        const auto journalSynced = On(journal), targetSynced = On(target);
        int writes = 0, records = 0;
        for (const Call& c : calls) records += isRecord(c) ? 1 : 0;
        for (std::size_t w = 0; w < calls.size(); ++w) {
            if (!written(calls[w])) continue;
            SCOPED_TRACE("the write of the target at " + std::to_string(w));
            ++writes;
            std::size_t recorded = none;
            for (std::size_t i = 0; i < w; ++i)
                if (isRecord(calls[i])) recorded = i;
            ASSERT_NE(recorded, none) << "no record before it";
            EXPECT_LT(Find(recorded, journalSynced), w) << "the record is durable before the target is written";
            const std::size_t outcome = Find(w, isOutcome);
            ASSERT_NE(outcome, none) << "no outcome in the journal";
            EXPECT_EQ(calls[outcome].strings[0].substr(kKindByte + 1, 3), std::string(3, '\0')) << "the outcome is done";
            EXPECT_LT(Find(w, targetSynced), outcome) << "the target is durable before the journal says done";
            EXPECT_NE(Find(outcome, journalSynced), none) << "the outcome is made durable";
        }
        EXPECT_EQ(writes, GetParam().writes) << "writes of the target";
        EXPECT_EQ(records, GetParam().writes) << "records";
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
    std::string home, journal, target, drives;
    std::vector<Call> calls;
};

TEST_P(DurabilityOrder, RecordThenTargetThenOutcomeAndACompactionSyncedBeforeItsRename) {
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
    const Bytes before = ReadFile(target);
    EXPECT_EQ(Edit("--journal-limit 1"), 3) << ReadText(dir.Path("err.txt"));
    ASSERT_NE(ReadFile(target), before) << "the write was made";
    SCOPED_TRACE(Listing());

    // The compaction: the new file, written, synced, renamed, its directory synced.
    const std::size_t none = calls.size();
    const std::string fresh = journal + ".new";
    const std::size_t created = Find(0, [&](const Call& c) { return c.name == "openat" && c.file == fresh; });
    ASSERT_NE(created, none) << "no compaction";
    const std::size_t freshSynced = Find(created, On(fresh));
    const std::size_t renamed = Find(created, [&](const Call& c) {
        return c.name.starts_with("rename") && c.strings.size() == 2 && c.strings[0] == fresh && c.strings[1] == journal;
    });
    const std::size_t directorySynced = Find(renamed, On(home, {"fsync"}));
    EXPECT_LT(Find(created, On(fresh, {"pwrite64", "write"})), freshSynced) << "the new file is written";
    EXPECT_LT(freshSynced, renamed) << "the new file is durable before it takes the journal's name";
    EXPECT_LT(renamed, directorySynced) << "the rename is made durable by syncing the directory";
    EXPECT_LT(directorySynced, Find(0, Record(kWriteRecord))) << "the compaction is done before the record goes in";
    ExpectRecordTargetOutcome(kWriteRecord);
}

// A journal the run makes: its name made lasting (the directory synced) and its header durable
// before the first record. The undo of the run's writes then goes as a write does.
TEST_P(DurabilityOrder, ANewJournalIsLastingBeforeItsFirstRecordAndAnUndoIsOrderedAsAWrite) {
    EXPECT_EQ(Edit(), 3) << ReadText(dir.Path("err.txt"));
    {
        SCOPED_TRACE(Listing());
        const std::size_t none = calls.size();
        const std::size_t created =
            Find(0, [&](const Call& c) { return c.name == "openat" && c.file == journal && c.result >= 0; });
        ASSERT_NE(created, none) << "the journal was not made";
        const std::size_t header = Find(created, [&](const Call& c) {
            return c.name == "pwrite64" && c.file == journal && !c.strings.empty() && c.strings[0] == "RVLTJRN1";
        });
        const std::size_t recorded = Find(0, Record(kWriteRecord));
        ASSERT_NE(recorded, none);
        EXPECT_LT(Find(created, On(home, {"fsync"})), recorded) << "the journal's directory is synced";
        EXPECT_LT(Find(header, On(journal)), recorded) << "the header is durable";
    }
    const Bytes written = ReadFile(target);
    EXPECT_EQ(Traced("--undo " + std::to_string(GetParam().writes) + " --journal " + Quoted(journal)), 0)
        << ReadText(dir.Path("err.txt"));
    EXPECT_NE(ReadFile(target), written) << "the undo was made";
    SCOPED_TRACE(Listing());
    ExpectRecordTargetOutcome(kUndoRecord);
}

INSTANTIATE_TEST_SUITE_P(Table, DurabilityOrder,
                         ::testing::Values(Target{"SectorOnImage", Target::Image, 1},
                                           Target{"SectorOnPartition", Target::Partition, 1},
                                           Target{"FileOnImage", Target::FileOnImage, 2},
                                           Target{"FileOnHostDirectory", Target::HostFile, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelton::testing
