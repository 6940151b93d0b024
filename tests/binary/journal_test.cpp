// The write journal through the built program: a write and its undo give back the exact bytes,
// an undo refuses a target that changed since, a run killed inside the journal leaves one that
// --history reads and --undo handles, and a journal that cannot take a record refuses the write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/program.h"
#include "platform/host/unique_fd.h"
#include "platform/storage/image_file.h"
#include "platform/storage/journal_record.h"
#include "platform/storage/write_journal.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"

namespace ravelton::testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code;
    std::string out, err;
    int ErrLines() const { return static_cast<int>(std::count(err.begin(), err.end(), '\n')); }
};

// The sector editor on A:, a removable floppy: open it, then each write sets byte 0 of a sector.
const std::string kOpenA = "click 600 400\nkey a\ntype a\nkey c\n";
std::string SectorWrite(int sector, int value) {
    return "key g\ntype " + std::to_string(sector) + "\nkey Enter\nclick 84 35\ntype " + std::to_string(value) +
           "\nkey Enter\nkey w\nkey c\n";
}
// The file editor on the start drive's only file: byte 35 becomes ABh, Write, Cont.
const std::string kFileWrite = "click 600 400\nkey f\nkey Enter\nclick 156 57\ntype $AB\nkey Enter\nkey w\nkey c\n";

class Journal : public ::testing::Test {
protected:
    Journal() { journal = dir.Path("journal"); }

    // The binary in dir, with the arguments as given to a shell; `before` runs in front of it
    // (a launcher such as prlimit, or an environment).
    Outcome Run(const std::string& arguments, const std::string& before = "") {
        std::string out = dir.Path("stdout.txt"), err = dir.Path("stderr.txt");
        std::string command = "cd " + Quoted(dir.Path("")) + " && timeout 60 " + before + " '" RAVELTON_BINARY "' " + arguments +
                              " >" + Quoted(out) + " 2>" + Quoted(err);
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
    }
    // A headless run of the script with the journal.
    Outcome Edit(const std::string& drives, const std::string& script, const std::string& before = "") {
        std::ofstream(dir.Path("s.script")) << script;
        return Run("--headless --script s.script --trace trace.txt --journal " + Quoted(journal) + " " + drives, before);
    }
    Outcome History() { return Run("--history --journal " + Quoted(journal)); }
    Outcome Undo(const std::string& count = "") { return Run("--undo " + count + " --journal " + Quoted(journal)); }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string Trace() { return ReadText(dir.Path("trace.txt")); }
    static int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

    ImageDirectory dir;
    std::string journal;
};

struct Target {
    const char* name;
    int writes;         // records a run makes: a file on an image adds its directory entry's stamp
    const char* shown;  // in every line of --history
};

void PrintTo(const Target& t, std::ostream* out) { *out << t.name; }

class JournaledWrite : public Journal, public ::testing::WithParamInterface<Target> {};

TEST_P(JournaledWrite, AndItsUndoGiveBackTheExactBytes) {
    const std::string name = GetParam().name;
    std::string image, drives, script, original;
    if (name == "SectorOnFloppy") {
        image = dir.MakeFloppy("a.img");
        drives = "--drive A:=a.img";
        script = kOpenA + SectorWrite(19, 65) + SectorWrite(1, 66);
    } else if (name == "SectorOnPartition") {
        image = dir.MakePartitionedDisk("disk.img");
        drives = "--drive C:=disk.img@1";
        script = "click 600 400\nkey a\ntype c\n" + SectorWrite(0, 67);
    } else if (name == "FileOnImage") {
        image = dir.MakeFloppy("a.img");
        WriteFile(dir.Path("DATA.BIN"), Bytes(3000, 'd'));
        ASSERT_TRUE(Shell("mcopy -i " + Quoted(image) + " " + Quoted(dir.Path("DATA.BIN")) + " ::/"));
        drives = "--drive C:=a.img";
        script = kFileWrite;
    } else {
        fs::create_directory(dir.Path("host"));
        image = dir.Path("host/data.bin");
        WriteFile(image, Bytes(3000, 'd'));
        drives = "--drive C:=host";
        script = kFileWrite;
    }
    Bytes before = ReadFile(image);
    Outcome edit = Edit(drives, script);
    EXPECT_EQ(edit.code, 3) << edit.err;
    EXPECT_EQ(edit.err, "");
    EXPECT_NE(ReadFile(image), before) << "the write was made";

    Outcome history = History();
    EXPECT_EQ(history.code, 0) << history.err;
    EXPECT_EQ(Lines(history.out), GetParam().writes) << history.out;
    std::istringstream lines(history.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.find(fs::canonical(image).string()), std::string::npos) << line;
        EXPECT_NE(line.find(GetParam().shown), std::string::npos) << line;
        EXPECT_NE(line.find("  written"), std::string::npos) << line;
    }
    EXPECT_EQ(history.out.rfind("#" + std::to_string(GetParam().writes) + "  ", 0), 0u) << "newest first";

    Outcome undo = Undo(std::to_string(GetParam().writes));
    EXPECT_EQ(undo.code, 0) << undo.err;
    EXPECT_EQ(Lines(undo.out), GetParam().writes) << undo.out;
    EXPECT_EQ(undo.err, "");
    EXPECT_TRUE(ReadFile(image) == before) << "every byte as before";
    if (name == "SectorOnFloppy" || name == "FileOnImage") {
        EXPECT_TRUE(FsckClean(image));
    }

    // The undos are records too; each write shows as undone.
    history = History();
    EXPECT_EQ(Lines(history.out), 2 * GetParam().writes) << history.out;
    EXPECT_EQ(history.out.rfind("#" + std::to_string(2 * GetParam().writes) + "  ", 0), 0u);
    EXPECT_NE(history.out.find("undo of #1\n"), std::string::npos) << history.out;
    EXPECT_EQ(history.out.find("  written"), std::string::npos) << history.out;
    Outcome again = Undo();
    EXPECT_EQ(again.code, 2);
    EXPECT_NE(again.err.find("holds no write that is not undone"), std::string::npos) << again.err;
    EXPECT_EQ(again.ErrLines(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JournaledWrite,
    ::testing::Values(Target{"SectorOnFloppy", 2, "  512 bytes"},
                      Target{"SectorOnPartition", 1, "(partition at byte 1048576)  offset 1048576  512 bytes"},
                      Target{"FileOnImage", 2, "  512 bytes"}, Target{"FileOnHost", 1, "  offset 0  512 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Journal, IsWhereXdgStateHomeSaysAndNoneWithNoJournal) {
    std::string image = dir.MakeFloppy("a.img");
    std::ofstream(dir.Path("s.script")) << kOpenA + SectorWrite(19, 65);
    std::string state = dir.Path("state");
    Outcome on = Run("--headless --script s.script --drive A:=a.img", "env XDG_STATE_HOME=" + Quoted(state));
    EXPECT_EQ(on.code, 3) << on.err;
    EXPECT_TRUE(fs::is_regular_file(state + "/ravelton/journal"));
    Outcome history = Run("--history", "env XDG_STATE_HOME=" + Quoted(state));
    EXPECT_EQ(Lines(history.out), 1) << history.out;
    fs::remove_all(state);
    Outcome off = Run("--headless --script s.script --drive A:=a.img --no-journal", "env XDG_STATE_HOME=" + Quoted(state));
    EXPECT_EQ(off.code, 3) << off.err;
    EXPECT_FALSE(fs::exists(state));
}

// What differs on the target since the write: the undo of that write is refused, and those
// before it are not touched.
TEST_F(Journal, UndoRefusesATargetChangedSinceAndChangesNothingMore) {
    struct Case {
        const char* name;
        std::string change;  // on a.img, run after the writes
        std::string why;
        bool secondUndone;
    } cases[] = {
        {"ByteOfTheWrite", "printf Z | dd of=a.img bs=1 seek=$((19 * 512)) conv=notrunc 2>/dev/null",
         "byte 9728 is 5Ah now, the write put 41h there", false},
        {"ByteOfTheFirstWrite", "printf Z | dd of=a.img bs=1 seek=$((1 * 512 + 3)) conv=notrunc 2>/dev/null",
         "byte 515 is 5Ah now", true},
        {"FileReplaced", "cp a.img b.img && mv b.img a.img", "is not the file that was written", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(journal);
        fs::remove(dir.Path("a.img"));
        std::string image = dir.MakeFloppy("a.img");
        Bytes original = ReadFile(image);
        ASSERT_EQ(Edit("--drive A:=a.img", kOpenA + SectorWrite(1, 66) + SectorWrite(19, 65)).code, 3);
        ASSERT_TRUE(Shell("cd " + Quoted(dir.Path("")) + " && " + c.change));
        Bytes changed = ReadFile(image);
        Outcome undo = Undo("2");
        EXPECT_EQ(undo.code, 2);
        EXPECT_EQ(undo.ErrLines(), 1) << undo.err;
        EXPECT_NE(undo.err.find(c.why), std::string::npos) << undo.err;
        EXPECT_NE(undo.err.find(c.secondUndone ? "undo stopped at #1  " : "undo stopped at #2  "), std::string::npos) << undo.err;
        Bytes after = ReadFile(image);
        if (c.secondUndone) {
            // #2 (sector 19) went back; #1 (sector 1) stays as the outside change left it.
            EXPECT_TRUE(std::equal(after.begin() + 19 * 512, after.begin() + 20 * 512, original.begin() + 19 * 512));
            EXPECT_TRUE(std::equal(after.begin() + 512, after.begin() + 1024, changed.begin() + 512));
        } else {
            EXPECT_TRUE(after == changed) << "nothing changed";
        }
        Outcome history = History();
        EXPECT_EQ(Lines(history.out), c.secondUndone ? 3 : 2) << history.out;
    }
}

// A run killed at a point of the journal's append: the second of two sector writes is stopped.
// The test point is set in code on the machine; the run is a child of the test, so SIGKILL ends
// exactly it.
struct Kill {
    const char* name;
    platform::JournalPoint point;
};

void PrintTo(const Kill& k, std::ostream* out) { *out << k.name; }

class KilledRun : public Journal, public ::testing::WithParamInterface<Kill> {};

TEST_P(KilledRun, LeavesAJournalThatHistoryReadsAndUndoHandles) {
    std::string image = dir.MakeFloppy("a.img");
    Bytes original = ReadFile(image);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Scenario s;
        s.config.Drive('A') = ImageDrive(image, 0, false, true);
        int appends = 0;
        platform::JournalPoint point = GetParam().point;
        s.config.journal.path = journal;
        s.config.journal.testPoint = [&appends, point](platform::JournalPoint reached) {
            if (reached == platform::JournalPoint::Recorded) ++appends;
            if (reached == point && appends == (point == platform::JournalPoint::Recorded ? 2 : 1)) ::kill(::getpid(), SIGKILL);
        };
        s.Run(kOpenA + SectorWrite(1, 66) + SectorWrite(19, 65));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was killed at the point";
    Bytes killed = ReadFile(image);
    EXPECT_EQ(killed[512], 66) << "the first write was made";
    EXPECT_EQ(killed[19 * 512], original[19 * 512]) << "the second was not";

    Outcome history = History();
    EXPECT_EQ(history.code, 0) << history.err;
    bool recorded = GetParam().point == platform::JournalPoint::Recorded;
    if (recorded) {
        EXPECT_EQ(Lines(history.out), 2) << history.out;
        EXPECT_EQ(history.out.rfind("#2  ", 0), 0u) << history.out;
    } else {
        EXPECT_EQ(Lines(history.out), 2) << history.out;  // #1 and the note on the torn record
        EXPECT_EQ(history.out.rfind("#1  ", 0), 0u) << history.out;
        EXPECT_NE(history.out.find("unfinished record, left out"), std::string::npos) << history.out;
    }
    // Everything the journal holds is taken back: a write that never reached the image is
    // marked undone without writing.
    Outcome undo = Undo(recorded ? "2" : "1");
    EXPECT_EQ(undo.code, 0) << undo.err;
    EXPECT_EQ(undo.out.find("never reached the file") != std::string::npos, recorded) << undo.out;
    EXPECT_TRUE(ReadFile(image) == original);
    EXPECT_TRUE(FsckClean(image));
    // The torn record is gone for good once the undo has appended after it.
    history = History();
    EXPECT_EQ(history.out.find("unfinished"), std::string::npos) << history.out;
    EXPECT_EQ(Lines(history.out), recorded ? 4 : 2) << history.out;
}

INSTANTIATE_TEST_SUITE_P(Table, KilledRun,
                         ::testing::Values(Kill{"BetweenTheRecordAndTheWrite", platform::JournalPoint::Recorded},
                                           Kill{"HalfWayThroughTheAppend", platform::JournalPoint::HalfAppended}),
                         [](const auto& info) { return std::string(info.param.name); });

// The journal cannot take the record: the write is refused as a write fault, in that editor's
// own alert, with one line on standard error, and the target is left alone.
TEST_F(Journal, ThatCannotTakeTheRecordRefusesTheWrite) {
    bool root = ::geteuid() == 0;
    std::string place = dir.Path("place");
    fs::create_directory(place);
    std::string image = dir.MakeFloppy("a.img");
    fs::create_directory(dir.Path("host"));
    WriteFile(dir.Path("host/data.bin"), Bytes(3000, 'd'));
    // Journals filled to just under a file-size limit the run is given.
    std::string nearlyFull = dir.Path("full-journal");
    {
        platform::JournalConfig config;
        config.path = nearlyFull;
        platform::WriteJournal filling(config);
        platform::WriteTarget elsewhere{"/elsewhere", 1, 1, 0};
        std::vector<std::uint8_t> bytes(4000, 1);
        for (int i = 0; i < 24; ++i) ASSERT_TRUE(filling.RecordWrite(elsewhere, 0, bytes, bytes));
    }
    std::uint64_t limit = fs::file_size(nearlyFull) + 600;
    struct Case {
        const char* name;
        bool needsRoot;
        std::string before;  // in front of the binary
        std::string journal;
        std::string why;  // in the line on standard error
    } cases[] = {
        {"FullDisk", true,
         "unshare -m sh -c 'mount -t tmpfs -o size=12k,mode=700 tmpfs \"$0\" && head -c 100000 /dev/zero >\"$0/fill\" "
         "2>/dev/null; "
         "exec \"$@\"' " +
             Quoted(place),
         place + "/journal", "No space left on device"},
        {"FileSizeLimit", false, "prlimit --fsize=" + std::to_string(limit), nearlyFull, "File too large"},
        {"ReadOnlyDirectory", false,
         root ? "unshare -m sh -c 'mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"' " + Quoted(place)
              : "",
         place + "/journal", root ? "Read-only file system" : "Permission denied"},
    };
    for (const Case& c : cases) {
        for (bool fileEditor : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fileEditor ? " file editor" : " sector editor"));
            if (c.needsRoot && !root) continue;
            if (!root && std::string(c.name) == "ReadOnlyDirectory")
                fs::permissions(place, fs::perms::owner_read | fs::perms::owner_exec);
            Bytes before = ReadFile(fileEditor ? dir.Path("host/data.bin") : image);
            journal = c.journal;
            // Enter answers the failure's alert.
            Outcome run = fileEditor ? Edit("--drive C:=host", kFileWrite + "key Enter\n", c.before)
                                     : Edit("--drive A:=a.img", kOpenA + SectorWrite(19, 65) + "key Enter\n", c.before);
            EXPECT_EQ(run.code, 3) << run.err;
            EXPECT_EQ(run.ErrLines(), 1) << run.err;
            EXPECT_NE(run.err.find("was not made"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
            std::string alert = fileEditor ? R"(alert 3 1 "Ravelton v2.7||Error #29|Write fault" "_OK!" -> 1)"
                                           : R"(alert 3 1 "Ravelton v2.7||Controller failure!|Write fault!" "OK!" -> 1)";
            EXPECT_NE(Trace().find(alert), std::string::npos) << Trace();
            EXPECT_TRUE(ReadFile(fileEditor ? dir.Path("host/data.bin") : image) == before) << "nothing written";
            fs::permissions(place, fs::perms::owner_all);  // a journal's directory is its user's alone
        }
    }
}

// An undo that finished is said so in the journal: restoring the image from a copy taken before
// it does not make a later --undo write it again; only the one write asked for is taken back.
TEST_F(Journal, AnUndoThatFinishedIsNeverRedone) {
    std::string image = dir.MakeFloppy("a.img");
    Bytes original = ReadFile(image);
    ASSERT_EQ(Edit("--drive A:=a.img", kOpenA + SectorWrite(1, 66) + SectorWrite(50, 65)).code, 3);
    Bytes written = ReadFile(image);
    ASSERT_EQ(Undo().code, 0);
    WriteFile(image, written);  // the image restored from a copy, in place
    Outcome undo = Undo("1");
    EXPECT_EQ(undo.code, 0) << undo.err;
    EXPECT_EQ(undo.out.find("finished the undo"), std::string::npos) << undo.out;
    Bytes after = ReadFile(image);
    EXPECT_TRUE(std::equal(after.begin() + 512, after.begin() + 1024, original.begin() + 512)) << "#1 undone";
    EXPECT_TRUE(std::equal(after.begin() + 50 * 512, after.begin() + 51 * 512, written.begin() + 50 * 512))
        << "sector 50 left as the copy has it";
}

// A byte changed in the third record, with 7 or 1,997 whole ones after it (the older ones made
// straight into the file, the last ten by the program): every whole record is listed and the
// damage told; while it is there a write is refused with one line and the journal left as it
// was; --undo takes back the newest write and numbers its undo on, appending after the damage.
TEST_F(Journal, DamagedAmidItsRecordsLosesNoneAndTakesNoWrite) {
    for (int older : {0, 1990}) {
        SCOPED_TRACE(older);
        fs::remove(journal);
        fs::remove(dir.Path("a.img"));
        std::string image = dir.MakeFloppy("a.img");
        Bytes original = ReadFile(image);
        if (older > 0) {
            struct stat st {};
            ASSERT_EQ(::stat(image.c_str(), &st), 0);
            Bytes file(std::begin(platform::journal_format::kFileHeader), std::end(platform::journal_format::kFileHeader));
            for (int n = 1; n <= older; ++n) {
                platform::JournalRecord write;
                write.sequence = static_cast<std::uint64_t>(n);
                write.time = 1700000000;
                write.target = {fs::canonical(image).string(), static_cast<std::uint64_t>(st.st_dev),
                                static_cast<std::uint64_t>(st.st_ino), 0};
                write.offset = 512u * static_cast<unsigned>(100 + n);
                write.before.assign(512, 0);
                write.after.assign(512, static_cast<std::uint8_t>(n));
                platform::JournalRecord outcome = write;
                outcome.kind = platform::JournalRecord::Kind::Outcome;
                outcome.undoes = write.sequence;
                outcome.before.clear();
                outcome.after.clear();
                for (const auto& r : {write, outcome}) {
                    Bytes encoded = platform::EncodeRecord(r);
                    file.insert(file.end(), encoded.begin(), encoded.end());
                }
            }
            WriteFile(journal, file);
            fs::permissions(journal, fs::perms::owner_read | fs::perms::owner_write);
        }
        std::string script = kOpenA;
        for (int n = 1; n <= 10; ++n) script += SectorWrite(20 + n, 60 + n);
        ASSERT_EQ(Edit("--drive A:=a.img", script).code, 3);
        // Where the third write's record starts.
        Bytes damaged = ReadFile(journal);
        std::uint64_t third = sizeof platform::journal_format::kFileHeader;
        for (;;) {
            auto length = platform::FramedLength(std::span(damaged).subspan(third));
            ASSERT_TRUE(length);
            auto record = platform::DecodeRecord(std::span(damaged).subspan(third, *length));
            ASSERT_TRUE(record);
            if (record->sequence == 3 && record->kind == platform::JournalRecord::Kind::Write) break;
            third += *length;
        }
        damaged[third + 30] ^= 0x40;
        WriteFile(journal, damaged);
        const int newest = older + 10;

        Outcome history = History();
        EXPECT_EQ(history.code, 2) << history.err;
        EXPECT_EQ(Lines(history.out), newest) << "every write but #3, and the line on the damage";
        EXPECT_EQ(history.out.rfind("#" + std::to_string(newest) + "  ", 0), 0u) << history.out.substr(0, 200);
        EXPECT_NE(history.out.find("\n#2  "), std::string::npos);
        EXPECT_NE(history.out.find("\n#1  "), std::string::npos);
        EXPECT_EQ(history.out.find("#3  "), std::string::npos);
        EXPECT_NE(history.out.find("record 3 at byte " + std::to_string(third) + " is damaged; " + std::to_string(newest - 3) +
                                   " records after it are intact\n"),
                  std::string::npos)
            << history.out.substr(history.out.size() - std::min<std::size_t>(history.out.size(), 300));
        EXPECT_EQ(history.out.find("unfinished"), std::string::npos);

        Bytes before = ReadFile(image);
        Outcome refused = Edit("--drive A:=a.img", kOpenA + SectorWrite(40, 99) + "key Enter\n");
        EXPECT_EQ(refused.code, 3) << refused.err;
        EXPECT_EQ(refused.ErrLines(), 1) << refused.err;
        EXPECT_NE(refused.err.find("the journal " + journal + " is damaged at byte " + std::to_string(third)), std::string::npos)
            << refused.err;
        EXPECT_NE(refused.err.find("--no-journal"), std::string::npos) << refused.err;
        EXPECT_TRUE(ReadFile(image) == before) << "nothing written";
        EXPECT_TRUE(ReadFile(journal) == damaged) << "the journal neither cut nor written";

        Outcome undo = Undo();
        EXPECT_EQ(undo.code, 0) << undo.err;
        EXPECT_EQ(undo.out.rfind("undone #" + std::to_string(newest) + "  ", 0), 0u) << undo.out;
        Bytes undone = ReadFile(image);
        EXPECT_TRUE(std::equal(undone.begin() + 30 * 512, undone.begin() + 31 * 512, original.begin() + 30 * 512))
            << "sector 30 as it was";
        EXPECT_EQ(undone[29 * 512], 69) << "the write before it stays";
        Bytes after = ReadFile(journal);
        EXPECT_GT(after.size(), damaged.size());
        EXPECT_TRUE(std::equal(damaged.begin(), damaged.end(), after.begin())) << "appended after the last record";
        history = History();
        EXPECT_EQ(history.out.rfind("#" + std::to_string(newest + 1) + "  ", 0), 0u) << history.out.substr(0, 200);
        EXPECT_NE(history.out.find("undo of #" + std::to_string(newest) + "\n"), std::string::npos);
        EXPECT_NE(history.out.find("record 3 at byte " + std::to_string(third) + " is damaged; " + std::to_string(newest - 2) +
                                   " records after it are intact\n"),
                  std::string::npos);
    }
}

// An undo takes its target's lock before the journal's, as a write does: while it waits for a
// target another run holds, the journal is free for others, and once the target is let go the
// undo goes on.
TEST_F(Journal, AnUndoWaitingForItsTargetLeavesTheJournalFree) {
    std::string image = dir.MakeFloppy("a.img");
    Bytes original = ReadFile(image);
    ASSERT_EQ(Edit("--drive A:=a.img", kOpenA + SectorWrite(19, 65)).code, 3);
    platform::UniqueFd target(::open(image.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(::flock(target.Get(), LOCK_EX), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl(RAVELTON_BINARY, RAVELTON_BINARY, "--undo", "--journal", journal.c_str(), nullptr);
        ::_exit(127);
    }
    // Waiting shows in /proc/locks as a lock request of the child's ("->").
    bool waiting = false;
    for (int i = 0; i < 400 && !waiting; ++i) {
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);)
            waiting = waiting ||
                      (line.find("->") != std::string::npos && line.find(" " + std::to_string(child) + " ") != std::string::npos);
        if (!waiting) ::usleep(50 * 1000);
    }
    EXPECT_TRUE(waiting) << "the undo waits for the target";
    platform::UniqueFd other(::open(journal.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(::flock(other.Get(), LOCK_EX | LOCK_NB), 0) << "the journal is not held meanwhile";
    other.Reset();
    target.Reset();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(ReadFile(image) == original);
}

// A write whose bytes could not be made durable is recorded as failed, with its error, and
// --history says so instead of "written".
TEST_F(Journal, AWriteWhoseDataSyncFailedIsListedAsFailed) {
    std::string image = dir.MakeFloppy("a.img");
    auto opened = platform::ImageFile::Open(image, false);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    auto& file = opened.value();
    platform::JournalConfig config;
    config.path = journal;
    file->Journal(std::make_shared<platform::WriteJournal>(config), 0);
    std::vector<std::uint8_t> sector(512, 0x41);
    EXPECT_TRUE(file->Write(platform::SectorNumber{2}, sector).has_value()) << "a data sync that works";
    file->SyncWith([](int) -> platform::Expected<void, platform::HostError> { return platform::Fail(platform::HostError{EIO}); });
    EXPECT_FALSE(file->Write(platform::SectorNumber{3}, sector).has_value()) << "a data sync that fails is a write fault";
    Outcome history = History();
    EXPECT_EQ(history.code, 0) << history.err;
    EXPECT_EQ(Lines(history.out), 2) << history.out;
    std::string failed = history.out.substr(0, history.out.find('\n'));
    EXPECT_NE(failed.find("#2  "), std::string::npos) << history.out;
    EXPECT_NE(failed.find("offset 1536  512 bytes  failed: Input/output error"), std::string::npos) << history.out;
    EXPECT_NE(history.out.find("offset 1024  512 bytes  written\n"), std::string::npos) << history.out;
}

}  // namespace
}  // namespace ravelton::testing
