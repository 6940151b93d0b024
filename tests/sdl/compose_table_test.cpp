// The compose table the window's input method reads: only what can give a code-page character.
#include "platform/frontend/sdl/compose_table.h"
#include "platform/frontend/sdl/environment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ravelton::platform {
namespace {

struct LineCase {
    const char* line;
    bool kept;
};

TEST(Cp437ComposeLines, KeepsWhatCanGiveACodePageCharacter) {
    const LineCase cases[] = {
        {"<dead_acute> <e>\t: \"\xC3\xA9\"\teacute # LATIN SMALL LETTER E WITH ACUTE", true},
        {"<Multi_key> <s> <s> : \"\xC3\x9F\" ssharp", true},      // ß is E1h
        {"<Multi_key> <o> <o> : \"\xC2\xB0\" degree", true},      // ° is F8h
        {"<Multi_key> <g> <s> : \"\xCF\x83\"", true},             // σ is E5h
        {"<Multi_key> <a> <b> : \"ab\"", true},
        {"<Multi_key> <minus> <minus> <minus> : \"\xE2\x80\x94\" emdash", false},
        {"<Multi_key> <C> <E> : \"\xE2\x82\xAC\" EuroSign", false},
        {"<Multi_key> <e> <x> : \"e\xE2\x82\xAC\"", false},       // one character outside is enough
        {"<dead_belowdot> <a> : \"\xE1\xBA\xA1\" U1EA1", false},
        {"<Multi_key> <t> <a> : \"\t\"", false},                  // a control code is no character here
        {"<Multi_key> <x> <x> : multiply", true},                 // a keysym: not judged here
        {"<Multi_key> <b> <s> : \"\\\\\" backslash", true},       // escapes: not judged here
        {"<Multi_key> <q> : \"\\342\\202\\254\"", true},
        {"include \"%L\"", true},
        {"<Multi_key> <broken>", true},
        {"# <Multi_key> <a> <e> : \"\xC3\xA6\"", false},
        {"   # indented comment", false},
        {"", false},
        {" \t ", false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string kept = Cp437ComposeLines(c.line);
        EXPECT_EQ(kept, c.kept ? std::string(c.line) + "\n" : "");
    }
    // Lines keep their order; the last needs no newline of its own.
    EXPECT_EQ(Cp437ComposeLines("<a> : \"a\"\n<b> : \"\xE2\x82\xAC\"\n\n<c> : \"c\""), "<a> : \"a\"\n<c> : \"c\"\n");
}

// The environment the table is chosen by, set for one case and put back after it.
class ComposeTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::temp_directory_path() / ("ravelton-compose-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home_);
        environment_.emplace_back("HOME", home_.c_str());
        environment_.emplace_back("LC_ALL", "C.UTF-8");
        environment_.emplace_back("XCOMPOSEFILE", nullptr);
        environment_.emplace_back("XCOMPOSECACHE", nullptr);
    }
    void TearDown() override {
        // Put back last set first, so each variable gets its value from before the case.
        while (!environment_.empty()) environment_.pop_back();
        std::filesystem::remove_all(home_);
    }
    static std::string Contents(const char* path) {
        std::ifstream in(path);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    std::filesystem::path home_;
    std::deque<EnvironmentOverride> environment_;
};

TEST_F(ComposeTableTest, TheLocaleTableIsReadCutToTheCodePageWhileItLives) {
    {
        Cp437ComposeTable table;
        if (!table.InUse()) GTEST_SKIP() << "this Xlib names no UTF-8 compose table for C.UTF-8";
        const char* file = std::getenv("XCOMPOSEFILE");
        ASSERT_NE(file, nullptr);
        const std::string lines = Contents(file);
        EXPECT_NE(lines.find("<dead_acute> <e>"), std::string::npos);  // é, 82h
        EXPECT_EQ(lines.find("\xE2\x82\xAC"), std::string::npos);      // no €
        EXPECT_EQ(Cp437ComposeLines(lines), lines);
        EXPECT_LT(std::count(lines.begin(), lines.end(), '\n'), 1000);  // of thousands
        // Xlib's cache of parsed tables is off for it.
        ASSERT_NE(std::getenv("XCOMPOSECACHE"), nullptr);
        EXPECT_STREQ(std::getenv("XCOMPOSECACHE"), "");
    }
    EXPECT_EQ(std::getenv("XCOMPOSEFILE"), nullptr);
    EXPECT_EQ(std::getenv("XCOMPOSECACHE"), nullptr);
}

TEST_F(ComposeTableTest, AUsersOwnTableOrALocaleThatIsNotUtf8IsLeftAlone) {
    setenv("XCOMPOSECACHE", "/somewhere", 1);
    setenv("XCOMPOSEFILE", "/my/own/Compose", 1);
    {
        Cp437ComposeTable table;
        EXPECT_FALSE(table.InUse());
        EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/my/own/Compose");
    }
    EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/my/own/Compose");
    unsetenv("XCOMPOSEFILE");
    std::ofstream(home_ / ".XCompose") << "include \"%L\"\n";
    {
        Cp437ComposeTable table;
        EXPECT_FALSE(table.InUse());
        EXPECT_EQ(std::getenv("XCOMPOSEFILE"), nullptr);
    }
    std::filesystem::remove(home_ / ".XCompose");
    setenv("LC_ALL", "C", 1);
    {
        Cp437ComposeTable table;
        EXPECT_FALSE(table.InUse());
    }
    EXPECT_STREQ(std::getenv("XCOMPOSECACHE"), "/somewhere");
}

}  // namespace
}  // namespace ravelton::platform
