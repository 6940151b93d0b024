// Starting the built program as a desktop user does: --version and --help, paths given without
// an option and --read-only through the binary, and where the installed help text is found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/frontend/launcher/installed_files.h"
#include "tests/fixtures/disk_images.h"
#include "tests/support/child_process.h"

namespace ravelton::testing {
namespace {

namespace fs = std::filesystem;

// The shell takes the directory as its $0 and changes into it, then exec puts the program in the
// shell's place, so relative paths in the arguments resolve there and the exit code is the
// program's own. Standard error goes to the file err, apart from the output that comes back in
// Finished.
Finished Ravelton(const std::vector<std::string>& arguments, const std::string& directory, const std::string& err) {
    std::vector<std::string> argv{"sh", "-c", "cd \"$0\" && exec \"$@\"", directory, RAVELTON_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess::Options options;
    options.stderrPath = err;
    return RunToEnd(argv, options, std::chrono::seconds(60));
}

TEST(Starting, VersionAndHelpSayWhatTheyShould) {
    ImageDirectory dir;
    Finished version = Ravelton({"--version"}, dir.Path(""), dir.Path("err"));
    EXPECT_EQ(version.exitCode, 0);
    // The whole output must match, final newline included. The build part may be 2.7.0 alone,
    // 2.7.0+git.1a2b or 2.7.0+git.1a2b-dirty; -dirty is accepted only after a hash.
    EXPECT_TRUE(std::regex_match(version.output, std::regex(R"(Ravelton v2\.7 \(build 2\.7\.0(\+git\.[0-9a-f]+(-dirty)?)?\)\n)")))
        << version.output;

    Finished help = Ravelton({"--help"}, dir.Path(""), dir.Path("err"));
    EXPECT_EQ(help.exitCode, 0);
    const std::string& text = help.output;
    for (const char* placeholder : {"--script FILE", "DIR", "--scale N", "--ems KB", "--xms KB", "[PATH...]"})
        EXPECT_NE(text.find(placeholder), std::string::npos) << placeholder;
    // Type names in capitals must not stand in for the placeholders checked above. The search
    // covers the whole text, so a longer word in capitals holding TEXT would fail too.
    EXPECT_EQ(text.find("TEXT"), std::string::npos) << text;
    EXPECT_EQ(text.find("UINT"), std::string::npos) << text;
    // Three examples, then the keys of the main screen, and the end.
    std::size_t examples = text.find("\nExamples:\n"), keys = text.find("\nKeys of the main screen:\n");
    ASSERT_NE(examples, std::string::npos);
    ASSERT_NE(keys, std::string::npos);
    // The slice starts at the newline before the Examples heading and stops at the one before the
    // keys heading. A command counts when it starts a line with two spaces and the program's name.
    std::string between = text.substr(examples, keys - examples);
    std::size_t commands = 0;
    for (std::size_t at = between.find("\n  ravelton "); at != std::string::npos; at = between.find("\n  ravelton ", at + 1))
        ++commands;
    EXPECT_EQ(commands, 3u) << between;
    // The search begins at the keys heading, so a match among the options or examples above does
    // not count.
    for (const char* key : {"F1 ", "M ", "F ", "A ", "D ", "Y ", "P ", "H ", "C ", "Alt+F4"})
        EXPECT_NE(text.find(key, keys), std::string::npos) << key;
    // Each line is measured without its newline and may take 79 bytes, one short of an 80-column
    // terminal.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
}

// A floppy and a file given by their paths, --read-only: the file is open in the file editor
// after the About card and neither the file nor the floppy can be written; without --read-only
// the same Write lands.
TEST(Starting, PathsBecomeDrivesAndReadOnlyKeepsEveryByte) {
    ImageDirectory dir;
    std::string floppy = dir.MakeFloppy("floppy.img");
    fs::create_directory(dir.Path("work"));
    Bytes data(3000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    WriteFile(dir.Path("work/data.bin"), data);
    Bytes floppyBefore = ReadFile(floppy);
    // The click at 156 57 puts the typed $AB on byte 35, which is the byte the last check expects
    // to differ.
    std::ofstream(dir.Path("file.script")) << "click 600 400\nclick 156 57\ntype $AB\nkey Enter\nkey w\nkey c\nkey Enter\n";
    std::ofstream(dir.Path("sector.script"))
        << "click 600 400\nkey Esc\nkey a\ntype a\nkey c\nclick 84 33\ntype $5A\nkey Enter\nkey w\nkey c\nkey Enter\n";
    // Runs one script on the same two paths, changing only whether --read-only leads the
    // arguments, and returns the trace. Exit code 3 is expected with and without it.
    auto run = [&](const std::string& script, bool readOnly) {
        std::vector<std::string> arguments{"--headless", "--script", script, "--trace", "trace", "floppy.img", "work/data.bin"};
        if (readOnly) arguments.insert(arguments.begin(), "--read-only");
        Finished done = Ravelton(arguments, dir.Path(""), dir.Path("err"));
        EXPECT_EQ(done.exitCode, 3) << ReadText(dir.Path("err"));
        return ReadText(dir.Path("trace"));
    };
    std::string trace = run("file.script", true);
    EXPECT_NE(trace.find(R"(alert 3 1 "Ravelton v2.7||Error #19|Disk is write-protected" "_OK!" -> 1)"), std::string::npos)
        << trace;
    trace = run("sector.script", true);
    EXPECT_NE(trace.find(R"(alert 3 1 "Ravelton v2.7||Write-protect fault!|Write-protect error!" "OK!" -> 1)"), std::string::npos)
        << trace;
    // An error message alone would not prove the files untouched, so both are compared byte for
    // byte after the two read-only runs.
    EXPECT_TRUE(ReadFile(dir.Path("work/data.bin")) == data);
    EXPECT_TRUE(ReadFile(floppy) == floppyBefore);

    trace = run("file.script", false);
    EXPECT_EQ(trace.find("Error #"), std::string::npos) << trace;
    // The pattern gave this byte 35 * 7 + 3 = 248, or 0xF8, so the written 0xAB is a real change.
    data[35] = 0xAB;
    EXPECT_TRUE(ReadFile(dir.Path("work/data.bin")) == data);
}

TEST(Starting, TheHelpTextIsFoundInstalledOrBesideTheBinary) {
    ImageDirectory dir;
    struct Case {
        std::vector<std::string> files;
        // The executable itself is not created in these cases, so the search has to work from its
        // path alone. In the third case both places hold a help text and the one under share wins.
        std::string executable;
        std::string found;  // "" for none
    } cases[] = {
        {{"usr/share/ravelton/ravelton.doc"}, "usr/bin/ravelton", "usr/share/ravelton/ravelton.doc"},
        {{"build/ravelton.doc"}, "build/ravelton", "build/ravelton.doc"},
        {{"both/share/ravelton/ravelton.doc", "both/bin/ravelton.doc"}, "both/bin/ravelton", "both/share/ravelton/ravelton.doc"},
        {{"elsewhere/ravelton.doc"}, "none/bin/ravelton", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        for (const std::string& file : c.files) {
            fs::create_directories(fs::path(dir.Path(file)).parent_path());
            std::ofstream(dir.Path(file)) << "help\r\n";
        }
        // No result and the expected "" compare equal. A found path must be spelled as dir.Path
        // gives it, so one that still contained bin/.. would not match.
        auto found = platform::InstalledHelpText(dir.Path(c.executable));
        EXPECT_EQ(found.value_or(""), c.found.empty() ? "" : dir.Path(c.found));
    }
}

}  // namespace
}  // namespace ravelton::testing
