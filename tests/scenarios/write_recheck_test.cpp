// The editors' extra read before a confirmed Write: when it fails the page is not written, and a
// page written once is what the disk holds, so writing it again asks nothing. The printer command
// is what changes the target from outside, between the edit and the Write.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/program.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"

namespace ravelton::testing {
namespace {

namespace fs = std::filesystem;

const std::string kQuestion = R"(alert 3 2 "Ravelton v2.7||The data on disk has changed|since this page was read!")";

enum class Editor { SectorOnFloppy, FileOnImage, FileOnHost };

// The editor open on its page in a fresh machine.
struct Opened {
    std::string open;    // the keys that open the page
    std::string target;  // the host file the page lies in
};

Opened Open(Editor editor, Scenario& s, ImageDirectory& dir) {
    std::string image = dir.MakeFloppy("a.img");
    WriteFile(dir.Path("DATA.BIN"), Bytes(3000, 'd'));
    EXPECT_TRUE(Shell("mcopy -i " + Quoted(image) + " " + Quoted(dir.Path("DATA.BIN")) + " ::/"));
    switch (editor) {
        case Editor::SectorOnFloppy:
            s.config.Drive('A') = ImageDrive(image, 0, false, true);
            return {"click 600 400\nkey a\ntype a\nkey c\nkey g\ntype 21\nkey Enter\n", image};
        case Editor::FileOnImage: s.config.Drive('C') = ImageDrive(image); return {"click 600 400\nkey f\nkey Enter\n", image};
        case Editor::FileOnHost:
            WriteFile(s.HostDirectory() + "/DATA.BIN", Bytes(3000, 'd'));
            return {"click 600 400\nkey f\nkey Enter\n", s.HostDirectory() + "/DATA.BIN"};
    }
    return {};
}

bool Asked(const Scenario& s) {
    for (const std::string& line : s.Trace())
        if (line.rfind(kQuestion, 0) == 0) return true;
    return false;
}

// The extra read fails: the image (or the host file) is cut short under the page. Nothing is
// written and the question about a change is not asked. There is no journal, whose own read of
// the bytes to replace would refuse a sector's write as well.
TEST(WriteRecheck, AFailedReReadStopsTheWrite) {
    const struct {
        const char* name;
        Editor editor;
        std::uint64_t cutTo;  // bytes left of the target; the page lies past them
        std::string alert;    // what the editor shows instead
    } cases[] = {
        {"SectorOnFloppy", Editor::SectorOnFloppy, 21 * 512,
         R"(alert 3 1 "Ravelton v2.7||Requested sector not found!|Sector not found!" "OK!" -> 1)"},
        // DATA.BIN starts at sector 33.
        {"FileOnImage", Editor::FileOnImage, 33 * 512, R"(alert 3 1 "Ravelton v2.7||Error #30|Read fault" "_OK!" -> 1)"},
        // Now shorter than the page, as the write itself refuses it.
        {"FileOnHost", Editor::FileOnHost, 100, R"(alert 3 1 "Ravelton v2.7||Error #5|Access denied" "_OK!" -> 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageDirectory dir;
        Scenario s;
        Opened opened = Open(c.editor, s, dir);
        s.config.printers[0] = {
            platform::PrinterConfig::Kind::Command,
            "",
            {"sh", "-c", "cat >/dev/null; truncate -s " + std::to_string(c.cutTo) + " \"$1\"", "sh", opened.target},
            {}};
        // Byte 0 of the page becomes 65; Print (the cut), Write, Cont, and Enter for what follows.
        s.Run(opened.open + "click 84 35\ntype 65\nkey Enter\nkey p\nkey w\nkey c\nkey Enter\n");
        EXPECT_EQ(fs::file_size(opened.target), c.cutTo) << "nothing was written past the cut";
        EXPECT_FALSE(Asked(s));
        EXPECT_TRUE(s.TraceHas(c.alert)) << "the failure is shown";
    }
}

// A page written twice in a row, or written, left and come back to and written again: the second
// Write finds on the disk what the first put there and asks nothing.
TEST(WriteRecheck, APageWrittenTwiceInOneSessionAsksNothing) {
    const std::string edit = "click 84 35\ntype 65\nkey Enter\nkey w\nkey c\n";
    const std::string again = "click 84 35\ntype 66\nkey Enter\nkey w\nkey c\n";
    const struct {
        const char* name;
        Editor editor;
        std::string between;   // keys between the two writes
        std::uint64_t pageAt;  // where the page lies in the target
    } cases[] = {
        {"SectorOnFloppy", Editor::SectorOnFloppy, "", 21 * 512},
        {"SectorOnFloppyAwayAndBack", Editor::SectorOnFloppy, "key PgDn\nkey PgUp\n", 21 * 512},
        {"FileOnImage", Editor::FileOnImage, "", 33 * 512},
        {"FileOnHost", Editor::FileOnHost, "", 0},
        {"FileOnHostAwayAndBack", Editor::FileOnHost, "key PgDn\nkey PgUp\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageDirectory dir;
        Scenario s;
        Opened opened = Open(c.editor, s, dir);
        EXPECT_EQ(s.Run(opened.open + edit + c.between + again), 3);
        EXPECT_FALSE(Asked(s));
        EXPECT_EQ(ReadAt(opened.target, c.pageAt, 1), Bytes{66}) << "the second write reached the disk";
        EXPECT_FALSE(s.Prog().Editor().modifiedFlag);
    }
}

}  // namespace
}  // namespace ravelton::testing
