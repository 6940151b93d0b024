// The Debian package as a user gets it: built the Debian way from a copy of this source, checked
// by lintian, unpacked into a scratch root, run from there, and holding the files `cmake --install`
// installs, no more and no fewer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "tests/support/child_process.h"

namespace ravelton::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kSource = RAVELTON_SOURCE_DIR;

Finished RunTool(const std::vector<std::string>& argv, const std::string& log,
                 std::map<std::string, std::optional<std::string>> environment = {}) {
    ChildProcess::Options options;
    options.environment = std::move(environment);
    options.stderrPath = log;
    return RunToEnd(argv, options, 15min);
}

bool Installed(const std::string& tool) { return RunTool({"sh", "-c", "command -v \"$0\"", tool}, "/dev/null").exitCode == 0; }

// Each regular file under `top`, by its path below it, with its bytes; a man page by its name
// before compression, with its text.
std::map<std::string, std::string> FilesUnder(const fs::path& top) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        if (!entry.is_regular_file()) continue;
        std::string name = entry.path().lexically_relative(top).string();
        if (name.starts_with("share/man/") && name.ends_with(".gz")) {
            name.resize(name.size() - 3);
            files[name] = RunTool({"gzip", "-dc", entry.path().string()}, "/dev/null").output;
        } else {
            files[name] = ReadText(entry.path().string());
        }
    }
    return files;
}

// The project's version, as the build it was built with says it ("Ravelton v2.7 (build 2.7.0+git...").
std::string ProjectVersion() {
    const std::string said = RunTool({RAVELTON_BINARY, "--version"}, "/dev/null").output;
    std::smatch m;
    return std::regex_search(said, m, std::regex(R"(\(build ([0-9.]+))")) ? m[1].str() : said;
}

class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (fs::temp_directory_path() / "ravelton-package-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDirectory() {
        if (!path_.empty()) fs::remove_all(path_);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

TEST(DebianPackage, BuildsPassesLintianAndRunsFromWhereItIsUnpacked) {
    for (const char* tool : {"dpkg-buildpackage", "dh", "dpkg-deb"})
        if (!Installed(tool))
            GTEST_SKIP() << tool << " is not installed (Debian packages dpkg-dev, debhelper; scripts/deps.sh installs them)";
    ScratchDirectory scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path src = scratch.Path() / "src", log = scratch.Path() / "log";

    // The source as this build sees it, without build trees: the checkout's files, or all of it
    // out of git.
    fs::create_directory(src);
    const std::string copy =
        "cd \"$0\" && { if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then"
        "   git ls-files -z -co --exclude-standard | while IFS= read -r -d '' f; do [ -e \"$f\" ] && printf '%s\\0' \"$f\"; done;"
        " else find . -path ./build -prune -o ! -type d -print0; fi; } | tar -c --null -T - | tar -x -C \"$1\"";
    ASSERT_EQ(RunTool({"bash", "-c", copy, kSource.string(), src.string()}, log.string()).exitCode, 0) << ReadText(log);

    // Without its checks, the suite having run in this build already: only the program is
    // compiled, optimised and on every core.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    Finished built = RunTool({"sh", "-c", "cd \"$0\" && exec dpkg-buildpackage -b -us -uc -Pnocheck", src.string()}, log.string(),
                             {{"DEB_BUILD_OPTIONS", "parallel=" + std::to_string(cores)}, {"DEB_BUILD_PROFILES", std::nullopt}});
    ASSERT_EQ(built.exitCode, 0) << ReadText(log);
    const std::string arch = RunTool({"dpkg", "--print-architecture"}, "/dev/null").output;
    const fs::path deb = scratch.Path() / ("ravelton_" + ProjectVersion() + "_" + arch.substr(0, arch.find('\n')) + ".deb");
    ASSERT_TRUE(fs::is_regular_file(deb)) << deb << " not made; " << ReadText(log);

    std::string notRun;
    if (Installed("lintian")) {
        Finished lint = RunTool({"lintian", "--fail-on", "error,warning", deb.string()}, log.string());
        EXPECT_EQ(lint.exitCode, 0) << lint.output << ReadText(log);
    } else {
        notRun = "lintian is not installed (Debian package lintian)";
    }

    const fs::path root = scratch.Path() / "root", prefix = scratch.Path() / "prefix";
    ASSERT_EQ(RunTool({"dpkg-deb", "-x", deb.string(), root.string()}, log.string()).exitCode, 0) << ReadText(log);
    ASSERT_EQ(RunTool({"cmake", "--install", RAVELTON_BUILD_DIR, "--prefix", prefix.string()}, log.string()).exitCode, 0)
        << ReadText(log);

    // The same files as an install of this build, and Debian's own two beside them. The program
    // is a build of its own, so only its name is compared.
    std::map<std::string, std::string> packaged = FilesUnder(root / "usr"), installed = FilesUnder(prefix);
    for (const char* debian : {"share/doc/ravelton/copyright", "share/doc/ravelton/changelog.gz"})
        EXPECT_EQ(packaged.erase(debian), 1u) << debian;
    EXPECT_EQ(packaged.count("bin/ravelton"), 1u);
    packaged.erase("bin/ravelton");
    installed.erase("bin/ravelton");
    std::vector<std::string> onlyPackaged, onlyInstalled, differ;
    for (const auto& [name, bytes] : packaged) {
        auto other = installed.find(name);
        if (other == installed.end()) onlyPackaged.push_back(name);
        else if (other->second != bytes) differ.push_back(name);
    }
    for (const auto& [name, bytes] : installed)
        if (!packaged.count(name)) onlyInstalled.push_back(name);
    EXPECT_EQ(onlyPackaged, std::vector<std::string>{});
    EXPECT_EQ(onlyInstalled, std::vector<std::string>{});
    EXPECT_EQ(differ, std::vector<std::string>{});

    // Run from the scratch root in a directory with nothing of it: its version, and a headless
    // script in which Help shows the manual it finds beside itself.
    const std::string binary = (root / "usr/bin/ravelton").string();
    EXPECT_EQ(RunTool({binary, "--version"}, log.string()).output, "Ravelton v2.7 (build " + ProjectVersion() + ")\n")
        << ReadText(log);
    const fs::path elsewhere = scratch.Path() / "elsewhere", script = scratch.Path() / "help.script";
    fs::create_directory(elsewhere);
    std::ofstream(script) << "click 600 400\nkey h\nkey PgDn\nshot " << (scratch.Path() / "help.png").string() << "\n";
    Finished help =
        RunTool({"sh", "-c", "cd \"$1\" && exec \"$0\" --headless --script \"$2\" --trace - --clock '1995-07-08 10:00:00'",
                 binary, elsewhere.string(), script.string()},
                log.string());
    EXPECT_EQ(help.exitCode, 3) << ReadText(log);
    EXPECT_EQ(help.output, "mode 12h\nchirp\nchirp\n");  // no alert: the manual was found
    EXPECT_GT(fs::file_size(scratch.Path() / "help.png"), 1000u);
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "the run left files where it ran";
    if (!notRun.empty()) GTEST_SKIP() << "checked all but lintian: " << notRun;
}

}  // namespace
}  // namespace ravelton::testing
