// The platform's folders use only what their READMEs let them (scripts/check_layers.py): the tree
// as it is passes, and the checker finds an include that breaks a rule in a small tree of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/child_process.h"

namespace ravelton::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = RAVELTON_SOURCE_DIR;

Finished RunChecker(const fs::path& top) {
    return RunToEnd({"python3", (kSource / "scripts" / "check_layers.py").string(), top.string()}, {});
}

TEST(PlatformLayers, EveryIncludeOfThePlatformKeepsToItsFoldersReadme) {
    Finished run = RunChecker(kSource);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

// low/ uses nothing; mid/ uses low/; top/ lets only top.cpp use mid/ and low/low.h.
const std::map<std::string, std::string> kReadmes = {
    {"low", "# low/\nThe bottom. Every folder may use it; it may use nothing else of platform/.\n"},
    {"mid", "# mid/\nThe middle. May use low/; never top/.\n"},
    {"top", "# top/\nMay use mid/ and low/low.h in `top.cpp` alone. The rest stays below it.\n"},
};

struct LayerCase {
    const char* name;
    const char* file;     // under platform/
    const char* include;  // what it includes, under platform/
    const char* fault;    // what the checker says, or "" when the include is allowed
};

class LayerFixture : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerFixture, Checked) {
    const LayerCase& c = GetParam();
    std::string pattern = (fs::temp_directory_path() / "ravelton-layers-XXXXXX").string();
    const fs::path top = mkdtemp(pattern.data());
    const fs::path platform = top / "platform";
    for (const auto& [folder, readme] : kReadmes) {
        fs::create_directories(platform / folder);
        std::ofstream(platform / folder / "README.md") << readme;
    }
    fs::create_directories(platform / "bare");
    for (const char* header : {"low/low.h", "low/other.h", "mid/mid.h", "top/top.cpp", "top/top.h"})
        std::ofstream(platform / header) << "#pragma once\n";
    fs::create_directories((platform / c.file).parent_path());
    std::ofstream(platform / c.file) << "#include <string>\n#include \"platform/" << c.include << "\"\n";

    Finished run = RunChecker(top);
    fs::remove_all(top);
    if (*c.fault == '\0') {
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, "");
    } else {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find(c.fault), std::string::npos) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Includes, LayerFixture,
    ::testing::Values(
        LayerCase{"DownToAnAllowedFolder", "mid/mid.cpp", "low/other.h", ""},
        LayerCase{"FromASubfolderUnderItsParentsReadme", "mid/sub/part.cpp", "low/low.h", ""},
        LayerCase{"UpToAFolderNotAllowed", "low/low.cpp", "mid/mid.h",
                  "platform/low/low.cpp: includes platform/mid/mid.h, which platform/low/README.md"},
        LayerCase{"ANamedHeaderFromTheNamedFile", "top/top.cpp", "low/low.h", ""},
        LayerCase{"AnotherHeaderOfTheNamedOnesFolder", "top/top.cpp", "low/other.h",
                  "platform/top/top.cpp: includes platform/low/other.h"},
        LayerCase{"TheAllowanceFromAFileNotNamed", "top/base.h", "mid/mid.h", "platform/top/base.h: includes platform/mid/mid.h"},
        LayerCase{"TheRestOfTheFolderOnTheNamedFile", "top/base.h", "top/top.cpp", "which the rest of top/ is below"},
        LayerCase{"AFolderWhoseReadmeSaysNothing", "bare/bare.cpp", "low/low.h", "platform/bare/README.md"}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelton::testing
