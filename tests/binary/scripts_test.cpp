// scripts/run.sh and scripts/deps.sh as a user meets them: run.sh without a display, and the
// package step while another package manager is at work. Each runs from a copy in a tree of its
// own, with the build and the package tools stood in for, so nothing is built or installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/fixtures/disk_images.h"
#include "tests/support/child_process.h"

namespace ravelton::testing {
namespace {

namespace fs = std::filesystem;

class Scripts : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_.Path("top/scripts"));
        fs::create_directories(dir_.Path("top/build/release"));
        fs::create_directories(dir_.Path("bin"));
        fs::create_directories(dir_.Path("here"));
        for (const char* script : {"run.sh", "deps.sh", "demo.script"})
            fs::copy_file(std::string(RAVELTON_SOURCE_DIR "/scripts/") + script, dir_.Path("top/scripts/") + script);
        fs::create_symlink(RAVELTON_BINARY, dir_.Path("top/build/release/ravelton"));
        Tool("cmake", "exit 0");
    }
    // A stand-in for a program the scripts call, first in PATH.
    void Tool(const std::string& name, const std::string& body) {
        std::string path = dir_.Path("bin/") + name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    Finished Script(const std::string& script, std::vector<std::string> arguments) {
        std::vector<std::string> argv{
            "sh", "-c", "cd \"$0\" && exec \"$@\"", dir_.Path("here"), "bash", dir_.Path("top/scripts/") + script};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ChildProcess::Options options;
        options.stderrPath = dir_.Path("err");
        options.environment = {
            {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"PATH", dir_.Path("bin") + ":" + std::getenv("PATH")}};
        return RunToEnd(argv, options, std::chrono::seconds(120));
    }
    std::string Err() const { return ReadText(dir_.Path("err")); }
    ImageDirectory dir_;
};

TEST_F(Scripts, RunWithoutADisplayPassesOptionsAsGiven) {
    Tool("dpkg-query", "echo 'install ok installed'");
    std::ofstream(dir_.Path("here/s")) << "key Space\nkey q\n";
    struct Case {
        std::vector<std::string> arguments;
        int code;
        const char* output;  // found on standard output
    } cases[] = {
        {{"--version"}, 0, "Ravelton v2.7"},
        {{"--help"}, 0, "--list-drives"},
        {{"--list-drives"}, 0, "C:"},
        {{"--history", "--journal", dir_.Path("journal")}, 0, ""},
        {{"--undo", "--journal", dir_.Path("journal")}, 2, ""},  // the empty journal's own refusal
        {{"--headless", "--script", "s"}, 0, ""},
    };
    for (const Case& c : cases) {
        Finished run = Script("run.sh", c.arguments);
        EXPECT_EQ(run.exitCode, c.code) << c.arguments[0] << ": " << Err();
        EXPECT_NE(run.output.find(c.output), std::string::npos) << c.arguments[0] << ": " << run.output;
        EXPECT_EQ(Err().find("No display"), std::string::npos) << c.arguments[0] << ": " << Err();
        EXPECT_EQ(Err().find("required"), std::string::npos) << c.arguments[0] << ": " << Err();
    }
    // With nothing given, the tour: said on standard error, its trace on standard output.
    Finished demo = Script("run.sh", {});
    EXPECT_EQ(demo.exitCode, 0) << Err();
    EXPECT_NE(Err().find("No display"), std::string::npos) << Err();
    EXPECT_FALSE(demo.output.empty());
    EXPECT_TRUE(fs::exists(dir_.Path("top/build/demo/help.png")));
}

TEST_F(Scripts, PackagesWaitForTheLockAndTriggersPendingIsInstalled) {
    // Installed, one with its triggers yet to run, one left half-configured; apt's lock is held at first.
    Tool("dpkg-query",
         "case \"$3\" in cmake) echo 'install ok triggers-pending';; zlib1g-dev) echo 'install ok half-configured';; "
         "*) echo 'install ok installed';; esac");
    Tool("sudo", "exec \"$@\"");
    std::string calls = dir_.Path("calls"), tries = dir_.Path("tries");
    Tool("sleep", "exit 0");
    Tool("apt-get", "echo \"$*\" >>'" + calls + "'\n" + "echo x >>'" + tries + "'\n" + "if [ $(wc -l <'" + tries +
                        "') -le 2 ]; then\n"
                        "  echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1' >&2\n"
                        "  exit 100\nfi");
    Finished run = Script("deps.sh", {});
    EXPECT_EQ(run.exitCode, 0) << Err();
    std::string made = ReadText(calls);
    EXPECT_NE(made.find("update"), std::string::npos) << made;
    EXPECT_NE(made.find("install -y -qq --no-install-recommends zlib1g-dev\n"), std::string::npos) << made;
    EXPECT_NE(made.find("DPkg::Lock::Timeout="), std::string::npos) << made;

    // A failure that is not the lock is not tried again.
    fs::remove(calls);
    Tool("apt-get", "echo \"$*\" >>'" + calls + "'\necho 'E: Some index files failed to download' >&2\nexit 100");
    Finished failed = Script("deps.sh", {});
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_EQ(ReadText(calls).find('\n'), ReadText(calls).size() - 1) << ReadText(calls);
    EXPECT_NE(Err().find("Some index files"), std::string::npos) << Err();
}

}  // namespace
}  // namespace ravelton::testing
