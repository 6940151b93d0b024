// The built program run as a user runs it: options, scripts, exit codes, trace and shots.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code;
    std::string err;
};

class Binary : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ravelton-bin-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (dir_ / name).string();
        std::ofstream(path) << text;
        return path;
    }
    Outcome Run(const std::string& arguments, const std::string& launcher = "") {
        std::string err = (dir_ / "stderr.txt").string();
        // Bounded in time: a run that would hang fails here instead of holding up the suite.
        std::string command =
            "cd '" + dir_.string() + "' && timeout 60 " + launcher + "'" RAVELTON_BINARY "' " + arguments + " 2>'" + err + "'";
        int status = std::system(command.c_str());
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir_ / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path dir_;
};

TEST_F(Binary, BadOptionsStopBeforeAnythingStarts) {
    struct Case {
        const char* arguments;
        const char* named;
    } cases[] = {
        {"--headless --script s --video vgx", "--video"},
        {"--headless --script s --clock '1995-02-30 10:00:00'", "--clock"},
        {"--headless --script s --drive 'Q:=/no/such/dir'", "/no/such/dir"},
        {"--headless --script s --dos 6", "--dos"},
        {"--frobnicate", "--frobnicate"},
        {"--headless", "--script"},
        {"--headless --script s --lpt1-status ''", "--lpt1-status"},
        {"--headless --script s --xms 0x10", "--xms"},
        {"--headless --script s --drive C:=. --drive c:=.", "drive C: is given twice"},
        {"--headless --script s --journal-limit 0", "--journal-limit"},
        {"--headless --script s --record r.script", "--record"},
        {"--headless --script s --no-journal --journal j", "--no-journal"},
        {"--history --drive C:=.", "--drive"},
        {"--find abc s --scale 2", "not --scale"},
        {"--undo --journal-limit 10 --no-mouse", "not --no-mouse"},
        {"--undo 0", "--undo"},
        {"--undo 2 --history", "one at a time"},
        {"--history --no-journal", "--no-journal"},
        // Echoed values cannot drive the terminal or break the line.
        {"--headless --script s --video \"$(printf '\\033[31m')\"", "\\x1B[31m"},
        {"--headless --script s --dos \"$(printf '6\\n22')\"", "6\\x0A22"},
        // A path is shown as the user wrote it where it is UTF-8, escaped where it is not.
        {"--headless --script s --drive 'C:=/no/such/\xC3\xBC"
         "ber'",
         "'/no/such/\xC3\xBC"
         "ber': No such file"},
        {"--headless --script s --drive \"C:=/no/$(printf '\\377\\342\\200\\256')x\"", "'/no/\\xFF\\xE2\\x80\\xAEx'"},
    };
    Write("s", "key q\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome out = Run(c.arguments);
        EXPECT_EQ(out.code, 2);
        EXPECT_NE(out.err.find(c.named), std::string::npos) << out.err;
        EXPECT_EQ(std::count(out.err.begin(), out.err.end(), '\n'), 1) << out.err;
        EXPECT_EQ(out.err.find('\x1B'), std::string::npos) << out.err;
    }
}

TEST_F(Binary, AScriptThatIsNotAReadableRegularFileOrTooLongIsRefusedAtOnce) {
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir_ / "dir");
    Write("big", std::string((4u << 20) + 1, '\n'));
    Write("long", "key q\n# fine\ntype " + std::string(1u << 20, 'a') + "\nkey q\n");
    Write("raw", "click 600 400\nkey \x1B[2J\xC3\xA9\n");
    const struct {
        const char* script;
        const char* said;
    } cases[] = {
        {"/dev/zero", "script /dev/zero is a character device, not a regular file"},
        {"dir", "script dir is a directory, not a regular file"},
        {"fifo", "script fifo is a FIFO, not a regular file"},
        {"missing", "cannot read script missing: No such file or directory"},
        {"big", "script big is larger than 4194304 bytes"},
        {"long", "long: line 3: longer than 1048576 bytes"},
        {"raw", "raw: line 2: unknown key '\\x1B[2J\\xC3\\xA9'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Outcome out = Run(std::string("--headless --script ") + c.script + " --trace t");
        EXPECT_EQ(out.code, 2);
        EXPECT_EQ(out.err, std::string("ravelton: ") + c.said + "\n");
        EXPECT_FALSE(fs::exists(dir_ / "t"));  // nothing ran
    }
}

// A floppy whose boot sector is blank is still a floppy: its sectors are there to mend, and the
// user is told, in one line, why it has no files.
TEST_F(Binary, AFloppyImageWithoutABootSectorIsADriveForItsSectors) {
    Write("blank.img", std::string(1474560, '\0'));
    Outcome out = Run("--list-drives blank.img");
    EXPECT_EQ(out.code, 0) << out.err;
    EXPECT_EQ(out.err.rfind("ravelton: drive A: (" + (dir_ / "blank.img").string() + "): no FAT boot sector (", 0), 0u)
        << out.err;
    EXPECT_NE(out.err.find("), so its sectors only, for the sector editor\n"), std::string::npos) << out.err;
    EXPECT_EQ(std::count(out.err.begin(), out.err.end(), '\n'), 1) << out.err;
}

TEST_F(Binary, BadScriptLineIsReportedWithItsNumber) {
    Write("s", "key q\n# fine\njump 3\n");
    Outcome out = Run("--headless --script s --trace t");
    EXPECT_EQ(out.code, 2);
    EXPECT_NE(out.err.find("line 3"), std::string::npos) << out.err;
    EXPECT_FALSE(fs::exists(dir_ / "t"));  // nothing ran
}

TEST_F(Binary, ScriptThatEndsTheProgramWritesTraceAndShots) {
    Write("s", "click 600 400\nshot start.png\nkey q\n");
    Outcome out = Run("--headless --script s --trace t --clock '1995-07-08 10:00:00'");
    EXPECT_EQ(out.code, 0) << out.err;
    EXPECT_TRUE(fs::file_size(dir_ / "start.png") > 1000);
    std::string trace = Read("t");
    EXPECT_NE(trace.find("mode 12h\n"), std::string::npos);
    EXPECT_NE(trace.find("mode 03h\nexit 0\n"), std::string::npos);
}

// --trace and --record write over only what an earlier run of their own kind left: never a drive's
// image (by any name, --read-only too), a file of another kind, nor one file named for both;
// refused before either is opened, so nothing is cut.
TEST_F(Binary, AnOutputFileIsNeverADriveNorAFileOfAnotherKind) {
    const std::string image(1474560, '\xF6');
    Write("fl.img", image);
    ASSERT_EQ(::link((dir_ / "fl.img").c_str(), (dir_ / "same.img").c_str()), 0);
    Write("notes.txt", "notes\n");
    Write("s", "click 600 400\nkey q\n");
    const struct {
        const char* arguments;
        const char* said;
    } cases[] = {
        {"--headless --script s --trace fl.img fl.img", "--trace fl.img is the image of drive A:; give another file"},
        {"--headless --script s --read-only --trace same.img fl.img",
         "--trace same.img is the image of drive A:; give another file"},
        {"--headless --script s --trace notes.txt",
         "--trace notes.txt is there and is not an earlier trace; give another file or remove it"},
        {"--record fl.img", "--record fl.img is there and is not an earlier recording; give another file or remove it"},
        {"--trace both --record both", "--trace and --record name the same file both; give two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome out = Run(c.arguments);
        EXPECT_EQ(out.code, 2);
        EXPECT_EQ(out.err, std::string("ravelton: ") + c.said + "\n");
        EXPECT_TRUE(Read("fl.img") == image) << "the image is as it was";
        EXPECT_EQ(Read("notes.txt"), "notes\n");
        EXPECT_FALSE(fs::exists(dir_ / "both"));
    }
    // An earlier trace, in the current directory that is drive C:, is written over.
    for (int run = 0; run < 2; ++run) {
        Outcome out = Run("--headless --script s --trace t --clock '1995-07-08 10:00:00'");
        EXPECT_EQ(out.code, 0) << out.err;
        EXPECT_NE(Read("t").find("exit 0\n"), std::string::npos);
    }
}

TEST_F(Binary, ScriptThatRunsOutGivesThreeAndTheFinalShot) {
    Write("s", "click 600 400\nkey F1\n");
    Outcome out = Run("--headless --script s --final-shot last.png");
    EXPECT_EQ(out.code, 3) << out.err;
    EXPECT_TRUE(fs::exists(dir_ / "last.png"));
}

TEST_F(Binary, UnwritableShotFailsTheRunWithAMessage) {
    Write("s", "shot no/such/dir/x.png\nkey q\n");
    Outcome out = Run("--headless --script s");
    EXPECT_EQ(out.code, 4);
    EXPECT_NE(out.err.find("line 1"), std::string::npos) << out.err;
}

// A printer file under a file-size limit: the dump that does not fit is taken back out of the
// file and the run goes on; the limit never ends the program.
TEST_F(Binary, PrintPastTheFileSizeLimitLeavesTheFileAsItWas) {
    std::string before(3000, 'a');
    Write("out.prn", before);
    Write("s", "click 600 400\nkey m\nkey p\nwait 2\n");
    Outcome out = Run("--headless --script s --trace t --lpt1 out.prn", "prlimit --fsize=4096 ");
    EXPECT_EQ(out.code, 3) << out.err;
    EXPECT_EQ(Read("out.prn"), before);
    EXPECT_NE(Read("t").find("print LPT1 failed: "), std::string::npos) << Read("t");
}

}  // namespace
