// What a desktop gets of Ravelton: the man page and bash completion know every option of --help,
// the man page and the menu entry pass their linters, completion offers what each word takes, and
// a copy installed into a prefix of its own works from any directory, Help included.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/fixtures/disk_images.h"
#include "tests/support/child_process.h"

namespace ravelton::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = RAVELTON_SOURCE_DIR;
const fs::path kManPage = kSource / "desktop" / "ravelton.1";
const fs::path kCompletion = kSource / "desktop" / "ravelton.bash";
const std::string kAppId = "org.example.ravelton";
const fs::path kMetainfo = kSource / "share" / "metainfo" / (kAppId + ".metainfo.xml");

// The distinct colours of a square PNG of `size` pixels, none where it is not one.
std::set<std::uint32_t> IconColours(const std::string& path, unsigned size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    const bool read =
        image.width == size && image.height == size && png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    png_image_free(&image);
    if (!read) return {};
    return {pixels.begin(), pixels.end()};
}

// Runs argv, its standard error into `err`; the exit code and standard output.
Finished RunTool(const std::vector<std::string>& argv, const std::string& err = "/dev/null") {
    ChildProcess::Options options;
    options.stderrPath = err;
    return RunToEnd(argv, options, std::chrono::seconds(60));
}

std::set<std::string> HelpOptions() {
    Finished help = RunTool({RAVELTON_BINARY, "--help"});
    // The names in the options' column: "  -h,--help", "  --drive X:=PATH...".
    std::set<std::string> options;
    std::regex option(R"(^  (-[a-z],)?(--[a-z0-9][a-z0-9-]*))");
    std::istringstream lines(help.output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch found;
        if (!std::regex_search(line, found, option)) continue;
        if (found[1].matched) options.insert(found[1].str().substr(0, 2));
        options.insert(found[2]);
    }
    return options;
}

TEST(DesktopFiles, TheManPageAndTheCompletionNameEveryOptionOfHelp) {
    std::set<std::string> options = HelpOptions();
    for (const char* expected : {"-h", "--help", "--version", "--read-only", "--drive", "--lpt3-status"})
        EXPECT_TRUE(options.count(expected)) << expected;
    EXPECT_GE(options.size(), 30u);  // the pattern finds them all
    // In the man page's source a hyphen of an option is written \-.
    std::string page = std::regex_replace(ReadText(kManPage), std::regex(R"(\\-)"), "-");
    std::string completion = ReadText(kCompletion);
    for (const std::string& o : options) {
        EXPECT_TRUE(std::regex_search(page, std::regex("(^|[^a-z-])" + o + "([^a-z-]|$)"))) << o << " is not in the man page";
        if (o != "-h") {
            EXPECT_TRUE(std::regex_search(completion, std::regex("(^|[\\s'|])" + o + "([\\s')|]|$)")))
                << o << " is not completed";
        }
    }
}

TEST(DesktopFiles, TheManPageAndTheMenuEntryPassTheirLinters) {
    ImageDirectory dir;
    const struct {
        std::vector<std::string> argv;
        std::string package;  // when set, a missing tool is named as such
        std::string clean;    // what it says when it finds nothing
    } linters[] = {
        {{"groff", "-ww", "-man", "-Tutf8", "-z", kManPage.string()}, "", ""},
        {{"mandoc", "-T", "lint", "-W", "all", kManPage.string()}, "", ""},
        {{"desktop-file-validate", (kSource / "desktop" / "ravelton.desktop").string()}, "", ""},
        // No network: the screenshots' addresses are where the project publishes them.
        {{"appstreamcli", "validate", "--pedantic", "--no-net", "--no-color", kMetainfo.string()},
         "appstream",
         "\u2714 Validation was successful.\n"},
    };
    std::string missing;
    for (const auto& l : linters) {
        SCOPED_TRACE(l.argv[0]);
        if (!l.package.empty() && RunTool({"sh", "-c", "command -v \"$0\"", l.argv[0]}).exitCode != 0) {
            missing += " " + l.argv[0] + " (Debian package " + l.package + ")";
            continue;
        }
        Finished done = RunTool(l.argv, dir.Path("err"));
        EXPECT_EQ(done.exitCode, 0);
        EXPECT_EQ(done.output + ReadText(dir.Path("err")), l.clean);
    }
    // man renders it as a user reads it, without a word of complaint.
    Finished man = RunTool({"sh", "-c", "MANWIDTH=80 man -l \"$0\" 2>&1 >/dev/null", kManPage.string()});
    EXPECT_EQ(man.exitCode, 0);
    EXPECT_EQ(man.output, "");
    if (!missing.empty()) GTEST_SKIP() << "not run, not installed:" << missing;
}

// Every match of `pattern`'s first group in `text`.
std::vector<std::string> AllOf(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), re); m != std::sregex_iterator(); ++m) found.push_back((*m)[1]);
    return found;
}

// What the software centre shows agrees with what is built and shipped: the id and the entry it
// launches, the release and the package's version both the build's, and each screenshot a file of
// the source of the size it says, with a caption.
TEST(DesktopFiles, TheSoftwareCentreMetadataAgreesWithTheBuildAndTheSource) {
    const std::string meta = ReadText(kMetainfo);
    const std::string built = RunTool({RAVELTON_BINARY, "--version"}).output;
    const std::vector<std::string> version = AllOf(built, R"re(\(build ([0-9.]+))re");
    ASSERT_EQ(version.size(), 1u) << built;
    const struct {
        const char* what;
        std::vector<std::string> found, expected;
    } fields[] = {
        {"id", AllOf(meta, "<id>([^<]*)</id>"), {kAppId}},
        {"launchable", AllOf(meta, R"re(<launchable type="desktop-id">([^<]*)<)re"), {kAppId + ".desktop"}},
        {"release", AllOf(meta, R"re(<release version="([^"]*)")re"), version},
        {"package", AllOf(ReadText(kSource / "debian" / "changelog"), R"re(^ravelton \(([^)]*)\))re"), version},
        {"mime types",
         AllOf(ReadText(kSource / "desktop" / "ravelton.desktop"), "\nMimeType=([^\n]*)"),
         {"application/x-raw-disk-image;application/x-raw-floppy-disk-image;application/octet-stream;"}},
    };
    for (const auto& f : fields) EXPECT_EQ(f.found, f.expected) << f.what;

    const std::vector<std::string> shots = AllOf(meta, R"re(<screenshot[ >]([\s\S]*?)</screenshot>)re");
    EXPECT_GE(shots.size(), 1u);
    for (const std::string& shot : shots) {
        SCOPED_TRACE(shot);
        EXPECT_EQ(AllOf(shot, "<caption>([^<]+)</caption>").size(), 1u);
        const std::vector<std::string> image = AllOf(shot, R"re(<image type="source" (width="\d+" height="\d+">[^<]*)<)re");
        ASSERT_EQ(image.size(), 1u);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(image[0], m,
                                     std::regex(R"re(width="(\d+)" height="(\d+)">https://.*/screenshots/([a-z-]+\.png))re")));
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        const std::string file = (kSource / "share" / "metainfo" / "screenshots" / m[3].str()).string();
        ASSERT_TRUE(png_image_begin_read_from_file(&png, file.c_str())) << file;
        EXPECT_EQ(std::to_string(png.width) + "x" + std::to_string(png.height), m[1].str() + "x" + m[2].str());
        png_image_free(&png);
    }
}

TEST(DesktopFiles, BashCompletesOptionsTheirValuesAndFileNames) {
    ImageDirectory dir;
    for (const char* name : {"floppy.img", "flat.txt", "tour.script"}) std::ofstream(dir.Path(name)) << "x";
    fs::create_directory(dir.Path("floors"));
    const struct {
        const char* line;
        const char* offered;
    } cases[] = {
        {"ravelton --dr", "--drive\n"},
        {"ravelton --read", "--read-only\n"},
        {"ravelton --video e", "ega\n"},
        {"ravelton --lpt1 n", "none\n"},
        {"ravelton fl", "flat.txt\nfloors\nfloppy.img\n"},
        {"ravelton --script to", "tour.script\n"},
        {"ravelton --drive c", "C:=\n"},
        // bash replaces only what follows the ":=", so only the file name comes back.
        {"ravelton --drive C:=fl", "flat.txt\nfloors\nfloppy.img\n"},
        {"ravelton --drive C:", "=\n"},
        {"ravelton --scale ", "\n"},
    };
    std::string script = (kSource / "tests" / "support" / "complete_line.sh").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Finished done = RunTool({"bash", script, kCompletion.string(), dir.Path(""), c.line});
        EXPECT_EQ(done.exitCode, 0);
        EXPECT_EQ(done.output, c.offered);
    }
}

// Installed into a prefix of its own and started from a directory with nothing of it: --version,
// and Help shows the installed manual exactly as a copy of it in the current directory shows it.
TEST(DesktopFiles, AnInstalledCopyWorksFromAnyDirectoryHelpIncluded) {
    ImageDirectory dir;
    std::string prefix = dir.Path("prefix");
    ASSERT_EQ(RunTool({"cmake", "--install", RAVELTON_BUILD_DIR, "--prefix", prefix}, dir.Path("err")).exitCode, 0)
        << ReadText(dir.Path("err"));
    for (const std::string& file :
         std::vector<std::string>{"bin/ravelton", "share/ravelton/ravelton.doc", "share/man/man1/ravelton.1",
                                  "share/applications/" + kAppId + ".desktop", "share/metainfo/" + kAppId + ".metainfo.xml",
                                  "share/icons/hicolor/scalable/apps/ravelton.svg", "share/bash-completion/completions/ravelton"})
        EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;
    // The icon at each size a desktop asks for drawn for that size: the title bar, the red
    // offsets, the bytes and the buttons all still there (black, white, yellow, red, two greys,
    // and the clear corners), where a scaled-down picture would be a blur of in-between colours.
    const std::set<std::uint32_t> kIconColours{0xFF000000, 0xFFFFFFFF, 0xFF55FFFF, 0xFF0000AA,
                                               0xFFAAAAAA, 0xFF555555, 0x00000000};
    for (unsigned size : {16u, 24u, 32u, 48u}) {
        const std::string icon =
            "share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/ravelton.png";
        EXPECT_EQ(IconColours(prefix + "/" + icon, size), kIconColours) << icon;
    }
    EXPECT_EQ(ReadText(prefix + "/share/ravelton/ravelton.doc"), ReadText(kSource / "app" / "ravelton.doc"));

    fs::create_directory(dir.Path("elsewhere"));
    fs::create_directory(dir.Path("beside"));
    fs::copy_file(kSource / "app" / "ravelton.doc", dir.Path("beside/ravelton.doc"));
    std::ofstream(dir.Path("help.script")) << "click 600 400\nkey h\nkey PgDn\nshot " << dir.Path("shot.png") << "\n";
    auto help = [&](const std::string& binary, const std::string& where, const std::string& shot) {
        Finished done =
            RunTool({"sh", "-c", "cd \"$1\" && exec \"$0\" --headless --script \"$2\" --trace - --clock '1995-07-08 10:00:00'",
                     binary, where, dir.Path("help.script")},
                    dir.Path("err"));
        EXPECT_EQ(done.exitCode, 3) << ReadText(dir.Path("err"));
        EXPECT_EQ(done.output, "mode 12h\nchirp\nchirp\n");  // no alert: the text was found
        fs::rename(dir.Path("shot.png"), dir.Path(shot));
        EXPECT_TRUE(fs::is_empty(where) || where == dir.Path("beside")) << "the run left files in " << where;
    };
    help(prefix + "/bin/ravelton", dir.Path("elsewhere"), "installed.png");
    help(RAVELTON_BINARY, dir.Path("beside"), "own.png");
    EXPECT_GT(fs::file_size(dir.Path("installed.png")), 1000u);
    EXPECT_TRUE(ReadFile(dir.Path("installed.png")) == ReadFile(dir.Path("own.png")));

    Finished version = RunTool({prefix + "/bin/ravelton", "--version"});
    EXPECT_EQ(version.output.rfind("Ravelton v2.7 (build ", 0), 0u) << version.output;
}

}  // namespace
}  // namespace ravelton::testing
