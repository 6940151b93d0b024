// No blind writes: a page whose file or sector changed from outside between its read and a
// confirmed Write is written only after the user says so. Print hands the job to a command that
// makes the change (mcopy on the image), so it falls between the edit and the Write, as another
// program's would.
#include <gtest/gtest.h>

#include "app/program.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"

namespace ravelton::testing {
namespace {

const std::string kQuestion =
    R"(alert 3 2 "Ravelton v2.7||The data on disk has changed|since this page was read!" "_Cont|_Abort" -> )";

enum class Editor { SectorOnFloppy, FileOnImage, FileOnHost };

struct Change {
    const char* name;
    Editor editor;
    bool touchesThePage;  // the outside command changes the bytes the page shows
    std::string answer;   // keys for the question, when it comes
    bool written;         // the page reaches the disk
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

class OutsideChange : public ::testing::TestWithParam<Change> {};

int Beeps(const Scenario& s) {
    auto trace = s.Trace();
    return static_cast<int>(std::count(trace.begin(), trace.end(), "beep"));
}

TEST_P(OutsideChange, IsAskedAboutBeforeTheWriteAndOnlyWhenThePageChanged) {
    const Change& c = GetParam();
    ImageDirectory dir;
    Scenario s;
    std::string image = dir.MakeFloppy("a.img");
    WriteFile(dir.Path("OLD.BIN"), Bytes(3000, 'o'));
    WriteFile(dir.Path("NEW.BIN"), Bytes(3000, 'n'));
    ASSERT_TRUE(Shell("mcopy -i " + Quoted(image) + " " + Quoted(dir.Path("OLD.BIN")) + " ::/"));
    std::string target = s.HostDirectory() + "/OLD.BIN";  // the host file, for FileOnHost
    WriteFile(target, Bytes(3000, 'o'));
    // Where the page is, where its byte 0 lies in the changed object, and what changes it.
    std::string open, change;
    std::string shownFile;  // what is read back afterwards: the sector or the file
    std::uint64_t pageAt = 0;
    std::size_t changedAt = 0;  // a page byte the outside change sets, to 'N' or 'n'
    switch (c.editor) {
        case Editor::SectorOnFloppy:
            s.config.Drive('A') = ImageDrive(image, 0, false, true);
            // Sector 19 is the root directory, which a new file's entry changes; sector 33 is
            // OLD.BIN's first cluster, which it does not.
            open = std::string("click 600 400\nkey a\ntype a\nkey c\nkey g\ntype ") + (c.touchesThePage ? "19" : "33") +
                   "\nkey Enter\n";
            change = "mcopy -i \"$1\" \"$2\" ::NEW.BIN";
            pageAt = (c.touchesThePage ? 19 : 33) * 512;
            changedAt = 32;  // the new entry, after OLD.BIN's
            break;
        case Editor::FileOnImage:
            s.config.Drive('C') = {platform::DriveConfig::Kind::Image, image, false, 0, false};
            open = "click 600 400\nkey f\nkey Enter\n";
            change = c.touchesThePage ? "mcopy -o -i \"$1\" \"$2\" ::OLD.BIN" : "mcopy -i \"$1\" \"$2\" ::NEW.BIN";
            break;
        case Editor::FileOnHost:
            open = "click 600 400\nkey f\nkey Enter\n";
            changedAt = 100;
            change = c.touchesThePage ? "printf n | dd of=\"$3\" bs=1 seek=100 conv=notrunc 2>/dev/null"
                                      : "printf n | dd of=\"$3\" bs=1 seek=2000 conv=notrunc 2>/dev/null";
            break;
    }
    s.config.printers[0] = {platform::PrinterConfig::Kind::Command,
                            "",
                            {"sh", "-c", "cat >/dev/null; " + change, "sh", image, dir.Path("NEW.BIN"), target},
                            {}};
    // Byte 35 of the page becomes ABh; Print (the outside change), Write, Cont.
    EXPECT_EQ(s.Run(open + "click 156 57\ntype $AB\nkey Enter\nkey p\nkey w\nkey c\n" + c.answer), 3);
    auto printed = s.Trace();
    ASSERT_TRUE(std::any_of(printed.begin(), printed.end(), [](const std::string& l) { return l.rfind("print LPT1 ", 0) == 0; }))
        << "the change from outside was made";
    bool asked = false;
    for (const std::string& line : s.Trace()) asked = asked || line.rfind(kQuestion, 0) == 0;
    EXPECT_EQ(asked, c.touchesThePage);
    // What the disk holds: the page with its edit, or what the outside change left.
    Bytes after;
    if (c.editor == Editor::SectorOnFloppy) {
        after = ReadAt(image, pageAt, 512);
    } else if (c.editor == Editor::FileOnImage) {
        ASSERT_TRUE(Shell("mtype -i " + Quoted(image) + " ::OLD.BIN > " + Quoted(dir.Path("back.bin"))));
        after = ReadFile(dir.Path("back.bin"));
    } else {
        after = ReadFile(target);
    }
    ASSERT_GE(after.size(), 512u);
    EXPECT_EQ(after[35] == 0xAB, c.written);
    if (c.written) {
        EXPECT_TRUE(std::equal(after.begin(), after.begin() + 512, s.Prog().Editor().page.begin())) << "the page as shown";
        EXPECT_FALSE(s.Prog().Editor().modifiedFlag);
    } else {
        EXPECT_TRUE(s.Prog().Editor().modifiedFlag) << "the edits stay on the page";
        // Abort leaves the disk as the outside change left it, and sounds as Abort on the write question does.
        EXPECT_EQ(after[changedAt], c.editor == Editor::SectorOnFloppy ? 'N' : 'n');
        EXPECT_EQ(Beeps(s), c.editor == Editor::SectorOnFloppy ? 1 : 0);
    }
    // Cont over the changed root directory loses the new file's entry: what the question warns of.
    if (c.editor != Editor::FileOnHost && !(c.written && c.touchesThePage)) {
        EXPECT_TRUE(FsckClean(image));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OutsideChange,
                         ::testing::Values(Change{"SectorChangedCont", Editor::SectorOnFloppy, true, "key c\n", true},
                                           Change{"SectorChangedAbort", Editor::SectorOnFloppy, true, "key a\n", false},
                                           Change{"SectorChangedEsc", Editor::SectorOnFloppy, true, "key Esc\n", false},
                                           Change{"SectorChangedEnterIsAbort", Editor::SectorOnFloppy, true, "key Enter\n",
                                                  false},
                                           Change{"SectorUnchanged", Editor::SectorOnFloppy, false, "", true},
                                           Change{"FileOnImageChangedCont", Editor::FileOnImage, true, "key c\n", true},
                                           Change{"FileOnImageChangedAbort", Editor::FileOnImage, true, "key a\n", false},
                                           Change{"FileOnImageUnchanged", Editor::FileOnImage, false, "", true},
                                           Change{"FileOnHostChangedEsc", Editor::FileOnHost, true, "key Esc\n", false},
                                           Change{"FileOnHostUnchanged", Editor::FileOnHost, false, "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelton::testing
