// The compose table the window's input method reads: only what can give a code-page character.
#include "platform/frontend/sdl/compose_table.h"
#include "platform/frontend/sdl/environment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ravelton::platform {
namespace {

struct LineCase {
    const char* line;
    bool kept;
};

TEST(Cp437ComposeLines, KeepsWhatCanGiveACodePageCharacter) {
    const LineCase cases[] = {
        {"<dead_acute> <e>\t: \"\xC3\xA9\"\teacute # LATIN SMALL LETTER E WITH ACUTE", true},
        {"<Multi_key> <s> <s> : \"\xC3\x9F\" ssharp", true},  // ß is E1h
        {"<Multi_key> <o> <o> : \"\xC2\xB0\" degree", true},  // ° is F8h
        {"<Multi_key> <g> <s> : \"\xCF\x83\"", true},         // σ is E5h
        {"<Multi_key> <a> <b> : \"ab\"", true},
        {"<Multi_key> <minus> <minus> <minus> : \"\xE2\x80\x94\" emdash", false},
        {"<Multi_key> <C> <E> : \"\xE2\x82\xAC\" EuroSign", false},
        {"<Multi_key> <e> <x> : \"e\xE2\x82\xAC\"", false},  // one character outside is enough
        {"<dead_belowdot> <a> : \"\xE1\xBA\xA1\" U1EA1", false},
        {"<Multi_key> <t> <a> : \"\t\"", false},             // a control code is no character here
        {"<Multi_key> <x> <x> : multiply", true},            // a keysym: not judged here
        {"<Multi_key> <b> <s> : \"\\\\\" backslash", true},  // escapes: not judged here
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

// Xlib's locale files in directories of the test's own: the name through locale.alias (as
// given, else in its normal form), then the table through compose.dir, each directory in turn.
class LocaleComposeTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        top_ = std::filesystem::temp_directory_path() / ("ravelton-xlocale-" + std::to_string(::getpid()));
        for (const char* directory : {"first/xx_YY.UTF-8", "second/gone_GO.UTF-8"})
            std::filesystem::create_directories(top_ / directory);
        Write("first/locale.alias",
              "# aliases\n"
              "xx_YY.utf8:\t\txx_YY.UTF-8\n"
              "ww_WW.UTF-8\t\txx_YY.UTF-8\n"  // no colon: not an alias to Xlib
              "  # indented comment: xx_YY.foo: gone_GO.UTF-8\n");
        Write("first/compose.dir",
              "xx_YY.UTF-8/Compose:\txx_YY.UTF-8\n"
              "missing/Compose:\tgone_GO.UTF-8\n" +
                  (top_ / "own/Compose").string() + ":\tab_AB.UTF-8\n");
        Write("first/xx_YY.UTF-8/Compose", "<dead_acute> <e> : \"\xC3\xA9\"\n");
        Write("second/compose.dir", "gone_GO.UTF-8/Compose:\tgone_GO.UTF-8\n");
        Write("second/gone_GO.UTF-8/Compose", "");
        std::filesystem::create_directories(top_ / "own");
        Write("own/Compose", "");
    }
    void TearDown() override { std::filesystem::remove_all(top_); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(top_ / name) << text; }
    std::string Path(const std::string& name) const { return (top_ / name).string(); }

    std::filesystem::path top_;
};

TEST_F(LocaleComposeTableTest, FindsTheTableAsXlibDoes) {
    const std::vector<std::string> directories{Path("first"), Path("second")};
    const struct {
        const char* locale;
        std::optional<std::string> table;
    } cases[] = {
        {"xx_YY.UTF-8", Path("first/xx_YY.UTF-8/Compose")},       // its own name
        {"xx_YY.utf8", Path("first/xx_YY.UTF-8/Compose")},        // an alias
        {"xx_YY.UTF8", Path("first/xx_YY.UTF-8/Compose")},        // an alias in its normal form
        {"gone_GO.UTF-8", Path("second/gone_GO.UTF-8/Compose")},  // the first names a table it lacks
        {"ab_AB.UTF-8", Path("own/Compose")},                     // a path of its own
        {"ww_WW.UTF-8", std::nullopt},
        {"xx_YY.foo", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LocaleComposeTable(c.locale, directories), c.table);
    }
}

TEST_F(LocaleComposeTableTest, XLocaleDirNamesDirectoriesSearchedFirst) {
    EnvironmentOverride unset("XLOCALEDIR", nullptr);
    const std::vector<std::string> own = XLocaleDirectories();
    ASSERT_EQ(own.size(), 1u);
    EnvironmentOverride set("XLOCALEDIR", (Path("first") + "/:" + Path("second")).c_str());
    EXPECT_EQ(XLocaleDirectories(), (std::vector<std::string>{Path("first"), Path("second"), own[0]}));
}

TEST_F(LocaleComposeTableTest, TheCodePageFileHoldsTheKeptLinesOnly) {
    Write("first/xx_YY.UTF-8/Compose", "# comment\n<dead_acute> <e> : \"\xC3\xA9\"\n<Multi_key> <C> <E> : \"\xE2\x82\xAC\"\n");
    const UniqueFd file = Cp437ComposeFile(Path("first/xx_YY.UTF-8/Compose"));
    ASSERT_TRUE(file);
    std::ifstream in("/proc/self/fd/" + std::to_string(file.Get()));
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "<dead_acute> <e> : \"\xC3\xA9\"\n");
    EXPECT_FALSE(Cp437ComposeFile(Path("first/none")));
}

}  // namespace
}  // namespace ravelton::platform
