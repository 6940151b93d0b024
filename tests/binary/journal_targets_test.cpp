// The targets of the write journal: a run's check of the disk, its record and its write are one
// step that another run's write or undo waits for (two real processes, stopped at a chosen point,
// so the race is the same every time); an undo tells the file or disk that was written from
// another that has taken its name, refuses one that grew or shrank, and leaves a write it could
// not take back as not undone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "app/program.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/frontend/headless/script.h"
#include "platform/machine/run_end.h"
#include "platform/storage/host_file.h"
#include "platform/storage/journal_undo.h"
#include "platform/storage/target_identity.h"
#include "platform/storage/target_lock.h"
#include "platform/storage/write_journal.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"
#include "tests/support/built_machine.h"

namespace ravelton::testing {
namespace {

namespace fs = std::filesystem;

const std::string kQuestion =
    R"(alert 3 2 "Ravelton v2.7||The data on disk has changed|since this page was read!" "_Cont|_Abort" -> )";
// The sector editor on A:, then byte 0 of a sector set (and, with write, written and confirmed).
const std::string kOpenA = "click 600 400\nkey a\ntype a\nkey c\n";
std::string SectorEdit(int sector, int value) {
    return "key g\ntype " + std::to_string(sector) + "\nkey Enter\nclick 84 35\ntype " + std::to_string(value) + "\nkey Enter\n";
}
std::string SectorWrite(int sector, int value) { return SectorEdit(sector, value) + "key w\nkey c\n"; }

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A point where a child process stops until the test lets it go on, told through two pipes.
class Gate {
public:
    Gate() {
        EXPECT_EQ(::pipe(reached_), 0);
        EXPECT_EQ(::pipe(go_), 0);
    }
    ~Gate() {
        for (int fd : {reached_[0], reached_[1], go_[0], go_[1]}) ::close(fd);
    }
    // In the child: says it is there, and waits.
    void Stop() const {
        char byte = 1;
        if (::write(reached_[1], &byte, 1) != 1 || ::read(go_[0], &byte, 1) != 1) ::_exit(90);
    }
    // In the test: whether the child got there within a minute.
    bool Reached() const {
        pollfd p{reached_[0], POLLIN, 0};
        char byte = 0;
        return ::poll(&p, 1, 60'000) == 1 && ::read(reached_[0], &byte, 1) == 1;
    }
    void Open() const {
        char byte = 1;
        EXPECT_EQ(::write(go_[1], &byte, 1), 1);
    }

private:
    int reached_[2] = {-1, -1}, go_[2] = {-1, -1};
};

// The headless front-end of a run that stops before its first Write key, at an input wait, so that
// it has read its page and holds nothing while stopped.
class StopBeforeWrite final : public platform::Frontend {
public:
    StopBeforeWrite(platform::HeadlessFrontend& inner, const Gate& gate) : inner_(inner), gate_(gate) {}
    void Present(const platform::FrameImage& image) override { inner_.Present(image); }
    std::optional<platform::InputEvent> NextEvent(const platform::WaitLimit& limit) override {
        auto event = inner_.NextEvent(limit);
        if (event && !stopped_ && event->kind == platform::InputEvent::Kind::Key && (event->keyWord & 0xFF) == 'w') {
            stopped_ = true;
            gate_.Stop();
        }
        return event;
    }
    platform::MicroTime Now() override { return inner_.Now(); }
    void SpinWait(platform::MicroTime until, std::uint64_t step) override { inner_.SpinWait(until, step); }
    void Tone(int hz) override { inner_.Tone(hz); }
    void Bell() override { inner_.Bell(); }
    bool WantsEveryFrame() const override { return inner_.WantsEveryFrame(); }
    void SetPresenter(std::function<void()> presentNow) override { inner_.SetPresenter(std::move(presentNow)); }

private:
    platform::HeadlessFrontend& inner_;
    const Gate& gate_;
    bool stopped_ = false;
};

// The program with `drive` as `letter` and its own journal, run by the script in a child process,
// its trace written to `tracePath`. It stops at `gate` before its first Write key
// (stopBeforeWrite), or else once its first write is recorded and not yet made.
pid_t EditInChild(char letter, const platform::DriveConfig& drive, const std::string& journal, const std::string& script,
                  const std::string& tracePath, const Gate& gate, bool stopBeforeWrite) {
    pid_t child = ::fork();
    if (child != 0) return child;
    {
        Scenario defaults;
        platform::MachineConfig config = defaults.config;
        config.Drive(letter) = drive;
        config.journal.path = journal;
        bool recorded = false;
        if (!stopBeforeWrite)
            config.journal.testPoint = [&](platform::JournalPoint point) {
                if (point == platform::JournalPoint::Recorded && !std::exchange(recorded, true)) gate.Stop();
            };
        platform::HeadlessFrontend headless(platform::ParseScript(script).value());
        StopBeforeWrite stopping(headless, gate);
        std::ofstream traceFile(tracePath);
        platform::Trace trace(&traceFile);
        auto machineBuilt = ravelton::testing::BuiltMachine(
            config, stopBeforeWrite ? static_cast<platform::Frontend&>(stopping) : headless, trace);
        platform::Machine& machine = *machineBuilt;
        Program program(machine);
        try {
            program.Run();
        } catch (const platform::ProgramTerminated&) {
        } catch (const platform::ScriptExhausted&) {}
    }
    ::_exit(0);
}

// Waits until the process has ended (its exit code) or waits for a lock another holds (nullopt).
std::optional<int> EndedOrWaitingForALock(pid_t pid) {
    const std::string waiter = "-> FLOCK  ADVISORY  WRITE " + std::to_string(pid) + " ";
    for (int i = 0; i < 60'000; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (ReadText("/proc/locks").find(waiter) != std::string::npos) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "process " << pid << " neither ended nor waited for a lock";
    return -1;
}

int Wait(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class JournalTargets : public ::testing::Test {
protected:
    struct Outcome {
        int code;
        std::string out, err;
    };
    // The binary in dir, with the arguments as given to a shell; `before` runs in front of it.
    Outcome Run(const std::string& arguments, const std::string& before = "") {
        std::string out = dir.Path("stdout.txt"), err = dir.Path("stderr.txt");
        std::string command = "cd " + Quoted(dir.Path("")) + " && timeout -k 5 60 " + before + " '" RAVELTON_BINARY "' " +
                              arguments + " >" + Quoted(out) + " 2>" + Quoted(err);
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
    }
    Outcome Edit(const std::string& drives, const std::string& script, const std::string& with = "") {
        std::ofstream(dir.Path("s.script")) << script;
        return Run("--headless --script s.script --journal " + Quoted(journal) + " " + drives, with);
    }
    Outcome Undo(const std::string& count, const std::string& before = "") {
        return Run("--undo " + count + " --journal " + Quoted(journal), before);
    }
    // The binary started in the background, its output in out and err.
    pid_t Start(const std::vector<std::string>& arguments, const std::string& out, const std::string& err) {
        pid_t child = ::fork();
        if (child != 0) return child;
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        std::vector<char*> argv{const_cast<char*>(RAVELTON_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(RAVELTON_BINARY, argv.data());
        ::_exit(127);
    }
    static std::vector<platform::JournalRecord> Records(const std::string& path) {
        platform::JournalConfig config;
        config.path = path;
        platform::WriteJournal journal(config);
        auto read = journal.Read();
        if (!read) ADD_FAILURE() << read.error();
        return read.value().records;
    }
    static std::vector<platform::JournalRecord> Writes(const std::string& path) {
        std::vector<platform::JournalRecord> writes;
        for (auto& r : Records(path))
            if (r.kind == platform::JournalRecord::Kind::Write) writes.push_back(r);
        return writes;
    }

    ImageDirectory dir;
    std::string journal = dir.Path("journal");
};

// Two editors on one sector or one file, each with a journal of its own: B has checked the disk and
// recorded its write when A confirms its own. A's check waits for B's write, sees it, and asks;
// without the lock A's write went in between and B's went over it unasked. A host file is read
// for the check and written through two opens, and the lock holds across them.
TEST_F(JournalTargets, TheSecondEditorOnAPageIsAskedAboutTheFirstOnesWrite) {
    struct Case {
        const char* name;
        bool hostFile;
    } cases[] = {{"SectorOnImage", false}, {"FileOnHost", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string image = dir.MakeFloppy(std::string(c.name) + ".img");
        fs::create_directory(dir.Path(c.name));
        std::string file = dir.Path(std::string(c.name) + "/data.bin");
        WriteFile(file, Bytes(3000, 'd'));
        char letter = c.hostFile ? 'C' : 'A';
        platform::DriveConfig drive =
            c.hostFile ? platform::DriveConfig{platform::DriveConfig::Kind::HostDirectory, dir.Path(c.name), false}
                       : ImageDrive(image, 0, false, true);
        // Byte 0 of sector 40 ('A' typed as 65), or byte 35 of the file's first page ('A' typed as $41).
        auto write = [&](char value) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", value);
            return c.hostFile ? "click 600 400\nkey f\nkey Enter\nclick 156 57\ntype $" + std::string(hex) +
                                    "\nkey Enter\nkey w\nkey c\n"
                              : kOpenA + SectorWrite(40, value);
        };
        std::string target = c.hostFile ? file : image;
        std::size_t at = c.hostFile ? 35 : 40 * 512;
        Gate a, b;
        // A: its page read and edited, stopped before Write; Cont, and Cont over the change when asked.
        pid_t first = EditInChild(letter, drive, dir.Path(std::string(c.name) + "-a"), write('A') + "key c\n",
                                  dir.Path("a.trace"), a, true);
        ASSERT_TRUE(a.Reached());
        pid_t second =
            EditInChild(letter, drive, dir.Path(std::string(c.name) + "-b"), write('B'), dir.Path("b.trace"), b, false);
        ASSERT_TRUE(b.Reached()) << "B's write recorded, not made";
        a.Open();
        std::optional<int> ended = EndedOrWaitingForALock(first);
        EXPECT_FALSE(ended) << "A wrote while B was between its check and its write";
        b.Open();
        EXPECT_EQ(Wait(second), 0);
        if (!ended) {
            EXPECT_EQ(Wait(first), 0);
        }

        EXPECT_NE(ReadText(dir.Path("a.trace")).find(kQuestion + "1"), std::string::npos) << ReadText(dir.Path("a.trace"));
        EXPECT_EQ(ReadFile(target)[at], 'A') << "A's write, made once A was told";
        auto aWrites = Writes(dir.Path(std::string(c.name) + "-a")), bWrites = Writes(dir.Path(std::string(c.name) + "-b"));
        ASSERT_EQ(aWrites.size(), 1u);
        ASSERT_EQ(bWrites.size(), 1u);
        EXPECT_EQ(aWrites[0].before, bWrites[0].after) << "A's journal says it wrote over B's write";
    }
}

// An --undo of six writes while an editor with another journal writes the sector of the fourth:
// the editor has checked and recorded when the undo starts. The undo waits for the write, takes
// back the two newer ones, and stops at the sector that holds the editor's bytes, which stay.
TEST_F(JournalTargets, AnUndoWaitsForAnotherRunsWriteAndStopsAtIt) {
    std::string image = dir.MakeFloppy("a.img");
    Bytes original = ReadFile(image);
    std::string writes = kOpenA;
    for (int i = 0; i < 6; ++i) writes += SectorWrite(20 + i, 65 + i);
    ASSERT_EQ(Edit("--drive A:=a.img", writes).code, 3);
    Bytes written = ReadFile(image);

    Gate e;
    pid_t editor = EditInChild('A', ImageDrive(image, 0, false, true), dir.Path("journal-e"), kOpenA + SectorWrite(23, 90),
                               dir.Path("e.trace"), e, false);
    ASSERT_TRUE(e.Reached()) << "the editor's write recorded, not made";
    pid_t undo = Start({"--undo", "6", "--journal", journal}, dir.Path("undo.out"), dir.Path("undo.err"));
    std::optional<int> ended = EndedOrWaitingForALock(undo);
    EXPECT_FALSE(ended) << "the undo went on while the editor was between its check and its write";
    e.Open();
    EXPECT_EQ(Wait(editor), 0);
    int code = ended ? *ended : Wait(undo);

    std::string err = ReadText(dir.Path("undo.err"));
    EXPECT_EQ(code, 2) << err;
    EXPECT_NE(err.find("undo stopped at #4  "), std::string::npos) << err;
    EXPECT_NE(err.find("byte 11776 is 5Ah now, the write put 44h there"), std::string::npos) << err;
    Bytes after = ReadFile(image);
    for (int sector = 20; sector < 26; ++sector) {
        SCOPED_TRACE(sector);
        const Bytes& expected = sector > 23 ? original : written;  // #5 and #6 undone, #1..#3 not reached
        if (sector == 23) {
            EXPECT_EQ(after[23 * 512], 90) << "the editor's write";
            continue;
        }
        EXPECT_TRUE(
            std::equal(after.begin() + sector * 512, after.begin() + (sector + 1) * 512, expected.begin() + sector * 512));
    }
    auto editorWrites = Writes(dir.Path("journal-e"));
    ASSERT_EQ(editorWrites.size(), 1u);
    EXPECT_EQ(editorWrites[0].before[0], 68) << "the editor's journal names what it wrote over";
}

// Two --undo runs pick the same write while an editor holds the image: the one that gets the
// image second finds the write taken back meanwhile and says so, and it is undone once.
TEST_F(JournalTargets, TwoUndosOfOneWriteTakeItBackOnce) {
    std::string image = dir.MakeFloppy("a.img");
    Bytes original = ReadFile(image);
    ASSERT_EQ(Edit("--drive A:=a.img", kOpenA + SectorWrite(30, 65)).code, 3);
    Gate e;
    pid_t editor = EditInChild('A', ImageDrive(image, 0, false, true), dir.Path("journal-e"), kOpenA + SectorWrite(31, 90),
                               dir.Path("e.trace"), e, false);
    ASSERT_TRUE(e.Reached()) << "the editor holds the image";
    pid_t undos[2];
    for (int i = 0; i < 2; ++i) {
        std::string name = dir.Path("undo" + std::to_string(i));
        undos[i] = Start({"--undo", "1", "--journal", journal}, name + ".out", name + ".err");
        EXPECT_FALSE(EndedOrWaitingForALock(undos[i])) << "undo " << i << " picked the write and waits for the image";
    }
    e.Open();
    EXPECT_EQ(Wait(editor), 0);
    int codes[2] = {Wait(undos[0]), Wait(undos[1])};
    int second = codes[0] == 2 ? 0 : 1;
    EXPECT_EQ(codes[1 - second], 0);
    EXPECT_EQ(codes[second], 2);
    std::string err = ReadText(dir.Path("undo" + std::to_string(second) + ".err"));
    EXPECT_NE(err.find("#1 was undone by another run meanwhile"), std::string::npos) << err;
    int undosOfTheWrite = 0;
    for (const auto& r : Records(journal)) undosOfTheWrite += r.kind == platform::JournalRecord::Kind::Undo && r.undoes == 1;
    EXPECT_EQ(undosOfTheWrite, 1);
    Bytes after = ReadFile(image);
    EXPECT_TRUE(std::equal(after.begin() + 30 * 512, after.begin() + 31 * 512, original.begin() + 30 * 512));
}

// A file made again where the written one was, or resized since: the undo refuses and changes
// nothing. Made again with the written bytes, ext4 gives it the freed inode, so that only the
// birth time tells it from the written one.
TEST_F(JournalTargets, AnUndoRefusesAFileMadeAgainOrResizedSince) {
    struct Case {
        const char* name;
        std::function<void(const std::string& image)> change;
        std::string why;  // after the image's path
    } cases[] = {
        {"MadeAgain",
         [](const std::string& image) {
             Bytes bytes = ReadFile(image);
             fs::remove(image);
             WriteFile(image, bytes);
         },
         ""},
        {"Grown", [](const std::string& image) { fs::resize_file(image, 1474560 + 512); },
         " has grown since the write (1475072 bytes now, 1474560 bytes then)"},
        {"Shrunk", [](const std::string& image) { fs::resize_file(image, 1474560 - 512); },
         " has shrunk since the write (1474048 bytes now, 1474560 bytes then)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(journal);
        fs::remove(dir.Path("a.img"));
        std::string image = dir.MakeFloppy("a.img");
        ASSERT_EQ(Edit("--drive A:=a.img", kOpenA + SectorWrite(50, 65)).code, 3);
        std::string path = fs::canonical(image).string();
        struct stat before {
        }, after{};
        ::stat(image.c_str(), &before);
        c.change(image);
        ::stat(image.c_str(), &after);
        Bytes changed = ReadFile(image);
        Outcome undo = Undo("1");
        EXPECT_EQ(undo.code, 2);
        std::string why = path + c.why;
        if (c.why.empty())
            why = before.st_ino == after.st_ino ? "another file has taken the name " + path : "is not the file that was written";
        EXPECT_NE(undo.err.find(why), std::string::npos) << undo.err;
        EXPECT_TRUE(ReadFile(image) == changed) << "nothing changed";
    }
}

// A loop device given another image, its node made again for another device, or the device made
// larger, after a write through it (as root only: no one else may attach loop devices). The drive
// is a node of the test's own for the loop device.
TEST_F(JournalTargets, AnUndoRefusesAnotherDiskOnTheDeviceOrOneResizedSince) {
    if (::geteuid() != 0) GTEST_SKIP() << "attaching loop devices needs root";
    std::string image = dir.MakeFloppy("a.img");
    std::string other = dir.MakeFloppy("b.img");
    struct Case {
        const char* name;
        std::string change;  // a shell command, with $1 the loop device, $2 a.img, $3 b.img, $4 the node
        std::string why;     // after "the device " or the device's path
        bool another;
    } cases[] = {
        // The other image holds the written bytes too, so that only its first sector tells it apart.
        {"AnotherImage",
         "losetup -d \"$1\" && dd if=\"$2\" of=\"$3\" bs=512 skip=1 seek=1 conv=notrunc 2>/dev/null && "
         "printf X | dd of=\"$3\" bs=1 seek=39 conv=notrunc 2>/dev/null && losetup \"$1\" \"$3\"",
         "", true},
        {"AnotherNode",
         "n=$(losetup -f --show \"$3\") && echo \"$n\" >\"$4.loop\" && rm \"$4\" && "
         "mknod \"$4\" b 0x$(stat -c %t \"$n\") 0x$(stat -c %T \"$n\")",
         "", true},
        {"Grown", "truncate -s +1M \"$2\" && losetup -c \"$1\"",
         " has grown since the write (2523136 bytes now, 1474560 bytes then)", false},
    };
    std::string node = dir.Path("disk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(journal);
        ASSERT_TRUE(Shell("cp " + Quoted(dir.Path("b.img")) + " " + Quoted(dir.Path("a.img"))));
        std::string device;
        {
            FILE* attach = ::popen(("losetup -f --show " + Quoted(image)).c_str(), "r");
            ASSERT_NE(attach, nullptr);
            char line[64] = {};
            if (std::fgets(line, sizeof line, attach)) device = line;
            ::pclose(attach);
        }
        device = device.substr(0, device.find('\n'));
        ASSERT_FALSE(device.empty());
        fs::remove(node);
        ASSERT_TRUE(Shell("mknod " + Quoted(node) + " b 0x$(stat -c %t " + device + ") 0x$(stat -c %T " + device + ")"));
        Outcome edit = Edit("--drive A:=disk,rw", kOpenA + SectorWrite(50, 65));
        EXPECT_EQ(edit.code, 3) << edit.err;
        EXPECT_TRUE(Shell("sh -c " + Quoted(c.change) + " sh " + device + " " + Quoted(image) + " " + Quoted(other) + " " +
                          Quoted(node)));
        std::string backing = c.another ? other : image;
        Bytes changed = ReadFile(backing);
        Outcome undo = Undo("1");
        EXPECT_TRUE(Shell("losetup -d " + device));
        if (fs::exists(node + ".loop")) {
            EXPECT_TRUE(Shell("losetup -d $(cat " + Quoted(node + ".loop") + ") && rm " + Quoted(node + ".loop")));
        }
        EXPECT_EQ(undo.code, 2);
        std::string why = c.another ? "another disk has taken the device " + node : node + c.why;
        EXPECT_NE(undo.err.find(why), std::string::npos) << undo.err;
        EXPECT_TRUE(ReadFile(backing) == changed) << "nothing changed";
        fs::resize_file(image, 1474560);
    }
}

// Journals from before targets were named by more than their device and inode still undo, and
// still refuse a file of another inode.
TEST_F(JournalTargets, ARecordWithoutTheTargetsIdentityIsUndoneAsBefore) {
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another inode" : "the same file");
        fs::remove(journal);
        fs::remove(dir.Path("a.img"));
        std::string image = dir.MakeFloppy("a.img");
        Bytes original = ReadFile(image);
        Bytes sector(512, 0x41);
        WriteAt(image, 3 * 512, sector);
        struct stat st {};
        ASSERT_EQ(::stat(image.c_str(), &st), 0);
        {
            platform::JournalConfig config;
            config.path = journal;
            platform::WriteJournal older(config);
            platform::WriteTarget target{fs::canonical(image).string(), static_cast<std::uint64_t>(st.st_dev),
                                         static_cast<std::uint64_t>(st.st_ino), 0};
            ASSERT_TRUE(
                older.RecordWrite(target, 3 * 512, Bytes(original.begin() + 3 * 512, original.begin() + 4 * 512), sector));
        }
        if (replaced) {
            ASSERT_TRUE(Shell("cd " + Quoted(dir.Path("")) + " && cp a.img b.img && mv b.img a.img"));
        }
        Bytes before = ReadFile(image);
        Outcome undo = Undo("1");
        EXPECT_EQ(undo.code, replaced ? 2 : 0) << undo.err;
        if (replaced) {
            EXPECT_NE(undo.err.find("is not the file that was written"), std::string::npos) << undo.err;
            EXPECT_TRUE(ReadFile(image) == before);
        } else {
            EXPECT_TRUE(ReadFile(image) == original);
        }
    }
}

// A host file written past its end: the record keeps fewer old bytes than new, as the journal
// stores it and reads it back, and its undo cuts the file back to its old length.
TEST_F(JournalTargets, AWriteThatMakesAHostFileLongerIsUndoneToItsOldLength) {
    struct Case {
        std::uint32_t at, count;
    } cases[] = {{90, 50}, {100, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        fs::remove(journal);
        std::string path = dir.Path("data.bin");
        Bytes original(100, 'd');
        WriteFile(path, original);
        platform::JournalConfig config;
        config.path = journal;
        auto journaled = std::make_shared<platform::WriteJournal>(config);
        {
            platform::HostFile file(platform::UniqueFd(::open(path.c_str(), O_RDWR | O_CLOEXEC)), true, true);
            file.Journal(journaled, fs::canonical(path).string());
            ASSERT_TRUE(file.Seek(static_cast<std::int32_t>(c.at), 0).has_value());
            Bytes bytes(c.count, 'n');
            auto written = file.Write(bytes);
            ASSERT_TRUE(written.has_value());
            EXPECT_EQ(written.value(), c.count);
        }
        auto records = Records(journal);
        ASSERT_EQ(records.size(), 2u) << "the write and its outcome";
        EXPECT_EQ(records[1].kind, platform::JournalRecord::Kind::Outcome);
        EXPECT_EQ(records[1].error, 0) << "done";
        EXPECT_EQ(records[0].before, Bytes(original.begin() + c.at, original.end()));
        EXPECT_EQ(records[0].after, Bytes(c.count, 'n'));
        ASSERT_TRUE(records[0].target.identity);
        EXPECT_EQ(records[0].target.identity->size, c.at + c.count) << "the length the write left";
        EXPECT_EQ(platform::DecodeRecord(platform::EncodeRecord(records[0])), records[0]);
        platform::UndoOutcome undone = platform::UndoWrites(*journaled, 1);
        EXPECT_EQ(undone.why, "");
        EXPECT_TRUE(ReadFile(path) == original) << "every byte and the length as before";
    }
}

// An undo whose own write cannot be made leaves the write not undone, says why, and a later undo
// takes it back once the cause is gone.
TEST_F(JournalTargets, AnUndoThatCannotWriteLeavesTheWriteNotUndone) {
    bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::string before;  // in front of the undo's binary
        std::string why;
    } cases[] = {
        // Sector 2000 lies past a limit of 512 KiB; the journal does not.
        {"FileSizeLimit", "prlimit --fsize=524288", "cannot write "},
        {"ReadOnly",
         root ? "unshare -m sh -c 'mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"' " +
                    Quoted(dir.Path("disks"))
              : "",
         root ? "Read-only file system" : "Permission denied"},
    };
    fs::create_directory(dir.Path("disks"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(journal);
        std::string image = dir.Path("disks/a.img");
        ASSERT_TRUE(Shell("rm -f " + Quoted(image) + " && mkfs.fat -C -F 12 -i 12345678 " + Quoted(image) + " 1440 >/dev/null"));
        Bytes original = ReadFile(image);
        ASSERT_EQ(Edit("--drive A:=disks/a.img", kOpenA + SectorWrite(2000, 65)).code, 3);
        Bytes written = ReadFile(image);
        if (!root && std::string(c.name) == "ReadOnly") fs::permissions(image, fs::perms::owner_read);
        Outcome failed = Undo("1", c.before);
        fs::permissions(image, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(failed.code, 2);
        EXPECT_NE(failed.err.find("undo stopped at #1  "), std::string::npos) << failed.err;
        EXPECT_NE(failed.err.find(c.why), std::string::npos) << failed.err;
        EXPECT_TRUE(ReadFile(image) == written) << "nothing changed";
        Outcome history = Run("--history --journal " + Quoted(journal));
        EXPECT_NE(history.out.find("  written\n"), std::string::npos) << history.out;
        EXPECT_EQ(history.out.find("undo"), std::string::npos) << history.out;

        Outcome undo = Undo("1");
        EXPECT_EQ(undo.code, 0) << undo.err;
        EXPECT_TRUE(ReadFile(image) == original);
    }
}

// The same on a full disk, where the undo's own record cannot be made: the image and its journal on
// a small ext4 of 1 KiB blocks, mounted in a mount namespace of a child's own (as root only), so
// that every record needs a block the disk no longer has.
TEST_F(JournalTargets, AnUndoOnAFullDiskLeavesTheWriteNotUndone) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    std::optional<std::string> report = InChild([this]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "no mount namespace";
        std::string place = dir.Path("place");
        fs::create_directory(place);
        if (!Shell("truncate -s 8M " + Quoted(dir.Path("fs.img")) + " && mkfs.ext4 -q -b 1024 " + Quoted(dir.Path("fs.img")) +
                   " && mount -o loop " + Quoted(dir.Path("fs.img")) + " " + Quoted(place) + " && chmod 700 " + Quoted(place) +
                   " && mkfs.fat -C -F 12 -i 12345678 " + Quoted(place + "/a.img") + " 1440 >/dev/null"))
            return "no small file system";
        journal = place + "/journal";
        std::string image = place + "/a.img";
        Bytes original = ReadFile(image);
        std::string failures;
        auto check = [&failures](bool ok, const std::string& what) {
            if (!ok) failures += what + "\n";
        };
        check(Edit("--drive A:=place/a.img", kOpenA + SectorWrite(2000, 65)).code == 3, "the write was made");
        Bytes written = ReadFile(image);
        Shell("dd if=/dev/zero of=" + Quoted(place + "/fill") + " bs=1k 2>/dev/null");
        Outcome full = Undo("1");
        check(full.code == 2, "the undo on the full disk failed: " + full.err);
        check(full.err.find("No space left on device") != std::string::npos, "it says why: " + full.err);
        check(ReadFile(image) == written, "nothing changed");
        fs::remove(place + "/fill");
        Outcome undo = Undo("1");
        check(undo.code == 0, "the undo with room works: " + undo.err);
        check(ReadFile(image) == original, "every byte back");
        Shell("umount " + Quoted(place));
        return failures;
    });
    ASSERT_TRUE(report) << "the child did not report";
    EXPECT_EQ(*report, "");
}

// The journal itself as a drive's file, written with the file editor: the journal's own lock is
// taken under the target's, and the run does not wait for itself.
TEST_F(JournalTargets, ARunThatWritesItsOwnJournalAsAFileDoesNotWaitForItself) {
    fs::create_directory(dir.Path("host"));
    journal = dir.Path("host/journal");
    {
        platform::JournalConfig config;
        config.path = journal;
        platform::WriteJournal filling(config);
        ASSERT_TRUE(filling.RecordWrite({"/elsewhere", 1, 1, 0}, 0, Bytes(600, 1), Bytes(600, 2)));
    }
    Outcome edit = Edit("--drive C:=host", "click 600 400\nkey f\nkey Enter\nclick 156 57\ntype $AB\nkey Enter\nkey w\nkey c\n");
    EXPECT_EQ(edit.code, 3) << "124: the run waited for itself until the timeout";
    EXPECT_EQ(ReadFile(journal)[35], 0xAB);
}

// The machine's one target lock: a second descriptor of the file it holds (two drives on one
// image) is held already; taking another target lets the first go, so two runs that cross over
// two targets never wait for each other; and a target let go is free for others at once, though
// its own descriptor stays open. Run in a child that an alarm ends, so that a hang fails.
TEST(TargetLock, HoldsOneTargetAtATime) {
    ImageDirectory dir;
    std::string one = dir.Path("one.img"), two = dir.Path("two.img");
    WriteFile(one, Bytes(512, 1));
    WriteFile(two, Bytes(512, 2));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        auto open = [](const std::string& path) { return platform::UniqueFd(::open(path.c_str(), O_RDWR | O_CLOEXEC)); };
        // Whether another open of the file can be locked now.
        auto free = [&](const std::string& path) {
            platform::UniqueFd other = open(path);
            bool locked = ::flock(other.Get(), LOCK_EX | LOCK_NB) == 0;
            return locked;
        };
        platform::UniqueFd oneA = open(one), oneB = open(one), twoA = open(two), twoB = open(two);
        platform::TargetLock first, second;
        if (!first.Take(oneA.Get()) || !first.Take(oneB.Get())) ::_exit(10);
        if (free(one)) ::_exit(11);
        first.Release();
        if (!free(one)) ::_exit(12);
        // Crossed: each holds one target, then asks for the other's.
        std::atomic<int> holding = 0;
        auto cross = [&holding](platform::TargetLock& lock, int mine, int theirs) {
            static_cast<void>(lock.Take(mine));
            ++holding;
            while (holding < 2) std::this_thread::yield();
            static_cast<void>(lock.Take(theirs));
            lock.Release();
        };
        std::thread a(cross, std::ref(first), oneA.Get(), twoA.Get());
        std::thread b(cross, std::ref(second), twoB.Get(), oneB.Get());
        a.join();
        b.join();
        ::_exit(free(one) && free(two) ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the child hung (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

// What tells a target from another that took its name and inode: each field of the identity
// on its own, and its size last.
TEST(TargetIdentityCheck, EachFieldTellsAReplacementOrAResize) {
    platform::TargetIdentity file;
    file.size = 1474560;
    file.hasBirth = true;
    file.birthSeconds = 1700000000;
    file.birthNanoseconds = 5;
    platform::TargetIdentity disk;
    disk.blockDevice = true;
    disk.size = 1u << 30;
    disk.hasFingerprint = true;
    disk.firstSectorCrc = 0x1234;
    disk.diskId[0] = 0x77;
    disk.deviceNumber = 0x0700;
    struct Case {
        const char* name;
        platform::TargetIdentity then;
        std::function<void(platform::TargetIdentity&)> change;
        std::string why;  // empty: the same target
    } cases[] = {
        {"the same file", file, [](auto&) {}, ""},
        {"made again", file, [](auto& id) { id.birthNanoseconds = 6; }, "another file has taken the name /x/a.img"},
        {"made again a second later", file, [](auto& id) { ++id.birthSeconds; }, "another file has taken the name /x/a.img"},
        {"on a file system keeping no birth", file,
         [](auto& id) {
             id.hasBirth = false;
             id.birthSeconds = 0;
         },
         ""},
        {"grown", file, [](auto& id) { id.size += 512; }, "/x/a.img has grown since the write"},
        {"shrunk", file, [](auto& id) { id.size -= 512; }, "/x/a.img has shrunk since the write"},
        {"the same disk", disk, [](auto&) {}, ""},
        {"another first sector", disk, [](auto& id) { id.firstSectorCrc ^= 1; }, "another disk has taken the device /x/a.img"},
        {"another disk ID", disk, [](auto& id) { id.diskId[0] = 0; }, "another disk has taken the device /x/a.img"},
        {"another device number", disk, [](auto& id) { id.deviceNumber = 0x0701; }, "another disk has taken the device /x/a.img"},
        {"a file where the device was", disk, [](auto& id) { id.blockDevice = false; },
         "another disk has taken the device /x/a.img"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::WriteTarget written{"/x/a.img", 1, 2, 0, c.then};
        platform::TargetIdentity now = c.then;
        c.change(now);
        auto same = platform::SameTarget(written, now);
        if (c.why.empty()) {
            EXPECT_TRUE(same) << same.error();
        } else {
            ASSERT_FALSE(same);
            EXPECT_EQ(same.error().substr(0, c.why.size()), c.why);
        }
    }
}

// A record from before targets had identities, of a write that made a host file longer: its
// undo still looks at where the file ends, so bytes added after it are never cut off.
TEST_F(JournalTargets, AnOldRecordOfAWriteThatMadeAFileLongerLooksWhereTheFileEnds) {
    struct Case {
        const char* name;
        Bytes now;  // the file at the undo
        std::string why;
    } cases[] = {
        {"the write's bytes, and more after them", Bytes(), "has grown past the end of the write since"},
        {"the old bytes, and more after them", Bytes(), "byte 90"},
    };
    Bytes original(100, 'd');
    Bytes written = original;
    written.resize(90);
    written.resize(140, 'n');
    cases[0].now = written;
    cases[0].now.resize(200, 'm');
    cases[1].now = original;
    cases[1].now.resize(200, 'm');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(journal);
        std::string path = dir.Path("data.bin");
        WriteFile(path, c.now);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        {
            platform::JournalConfig config;
            config.path = journal;
            platform::WriteJournal older(config);
            platform::WriteTarget target{fs::canonical(path).string(), static_cast<std::uint64_t>(st.st_dev),
                                         static_cast<std::uint64_t>(st.st_ino), 0};
            ASSERT_TRUE(older.RecordWrite(target, 90, Bytes(10, 'd'), Bytes(50, 'n')));
        }
        Outcome undo = Undo("1");
        EXPECT_EQ(undo.code, 2) << undo.err;
        EXPECT_NE(undo.err.find(c.why), std::string::npos) << undo.err;
        EXPECT_TRUE(ReadFile(path) == c.now) << "nothing changed";
    }
}

}  // namespace
}  // namespace ravelton::testing
