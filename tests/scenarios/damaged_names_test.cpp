// Names on a FAT volume that DOS cannot open as the file chooser lists them: blanks, a name of
// blanks only, two entries of one name. A listed row opens as listed, or picking it says why it
// cannot; never "File not found" for a row the chooser showed, never the cancel message.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/program.h"
#include "editors/file_editor.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"

namespace ravelton::testing {
namespace {

constexpr std::uint64_t kFloppyRoot = 19 * 512;  // after the boot sector and two FATs of 9 sectors

// Gives the root entry stored as `from` ("NAME    EXT") the name `to`, as a damaged disk has it.
void Rename(const std::string& image, const std::string& from, const std::string& to) {
    Bytes root = ReadAt(image, kFloppyRoot, 14 * 512);
    for (std::uint64_t at = 0; at < root.size(); at += 32) {
        if (!std::equal(from.begin(), from.end(), root.begin() + static_cast<std::ptrdiff_t>(at))) continue;
        WriteAt(image, kFloppyRoot + at, Bytes(to.begin(), to.end()));
        return;
    }
    ADD_FAILURE() << from << " not found";
}

class DamagedNames : public ::testing::Test {
protected:
    void SetUp() override {
        image = dir.MakeFloppy("disk.img");
        // Stored in this order; each file's size tells the rows apart.
        const std::pair<const char*, std::size_t> files[] = {{"AME1.BIN", 1}, {"NONAME.BIN", 2}, {"A_B.TXT", 5},
                                                             {"UBER.TXT", 6}, {"DUP.BIN", 4},    {"DUP2.BIN", 3}};
        for (const auto& [name, size] : files) {
            WriteFile(dir.Path("f"), Bytes(size, static_cast<std::uint8_t>('0' + size)));
            ASSERT_TRUE(Shell("mcopy -i " + Quoted(image) + " " + Quoted(dir.Path("f")) + " ::" + name));
        }
        ASSERT_TRUE(Shell("mmd -i " + Quoted(image) + " ::SUBDIR"));
        Rename(image, "AME1    BIN", " AME1   BIN");
        Rename(image, "NONAME  BIN", "           ");
        Rename(image, "A_B     TXT", "A B     TXT");
        Rename(image, "UBER    TXT",
               "\x9A"
               "BER    TXT");
        // The second DUP.BIN is the smaller, so it sorts above the first.
        Rename(image, "DUP2    BIN", "DUP     BIN");
        Rename(image, "SUBDIR     ", " UBDIR     ");
        s.config.Drive('C') = ImageDrive(image);
    }

    // Edit, File with the keys; the alerts it gave.
    std::vector<std::string> Alerts(const std::string& keys) {
        s.Run("click 600 400\n" + keys, [](Program& p) {
            if (p.StartUp()) FileEditor(p);
        });
        return s.TraceLines("alert");
    }

    ImageDirectory dir;
    std::string image;
    Scenario s;
};

std::string Alert(const std::string& text) { return "alert 3 1 \"Ravelton v2.7||" + text + "\" \"_OK!\" -> 1"; }

TEST_F(DamagedNames, ARowDosCannotOpenSaysWhyAndTheChooserStays) {
    const std::string sectors = "|Its bytes are in the Sector Editor.";
    const struct {
        int row;
        const char* shown;  // columns 1-22 of the row
        std::string alert;
    } cases[] = {
        {0, "                    2", "This entry's name is all blanks:|DOS opens by name, so it cannot open it." + sectors},
        {1, " UBDIR          <DIR>",
         "The name ' UBDIR' holds a blank:|DOS opens by name and takes none there,|so it cannot open this entry." + sectors},
        {2, " ame1   .bin        1",
         "The name ' AME1.BIN' holds a blank:|DOS opens by name and takes none there,|so it cannot open this entry." + sectors},
        {3, "a b     .txt        5",
         "The name 'A B.TXT' holds a blank:|DOS opens by name and takes none there,|so it cannot open this entry." + sectors},
        {4, "dup     .bin        3", "Another entry is also named 'DUP.BIN':|DOS opens only the first by that name." + sectors},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        std::string keys;
        for (int i = 0; i < c.row; ++i) keys += "key Down\n";
        // Picked, answered, and the chooser is still there to pick from.
        std::vector<std::string> alerts = Alerts(keys + "key Enter\nkey Enter\n");
        EXPECT_EQ(alerts, std::vector<std::string>{Alert(c.alert)});
        EXPECT_TRUE(s.TextIs(10, 69 + 16 * c.row, c.shown, 7, 0));
        EXPECT_TRUE(s.TextIs(105 - 4 * 11, 30, "Edit a File", 4, 0)) << "the chooser is gone";
        EXPECT_EQ(s.Prog().Chooser().currentPath, "C:\\");
    }
}

TEST_F(DamagedNames, ARowDosCanOpenOpensAsListed) {
    const struct {
        int row;
        const char* name;
        int size;  // each byte of the file is '0' + its size
    } cases[] = {
        {5, "dup.bin", 4},  // the first of the two: the one DOS finds
        {6,
         "\x81"
         "ber.txt",
         6},  // stored with the capital \x9A
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        std::string keys;
        for (int i = 0; i < c.row; ++i) keys += "key Down\n";
        // Opened, shown, closed: no alert on the way.
        EXPECT_EQ(Alerts(keys + "key Enter\nkey Esc\n"), std::vector<std::string>{});
        EXPECT_EQ(s.Prog().Chooser().chosenName, c.name);
        EXPECT_EQ(s.Prog().Editor().validCount, c.size);
        EXPECT_EQ(s.Prog().Editor().page[0], '0' + c.size);
    }
}

// The label is listed like a file, but it is none: Edit, File says so rather than "File not found".
TEST(DamagedNamesLabel, PickingTheVolumeLabelSaysItIsNoFile) {
    ImageDirectory dir;
    std::string image = dir.MakeFloppy("disk.img");
    ASSERT_TRUE(Label(image, "MYVOLUME12"));
    Scenario s;
    s.config.Drive('C') = ImageDrive(image);
    s.Run("click 600 400\nkey Enter\nkey Enter\n", [](Program& p) {
        if (p.StartUp()) FileEditor(p);
    });
    EXPECT_TRUE(s.TraceHas(Alert("'MYVOLUME.12' is the volume label, not a file:|it has no bytes to edit.")));
    EXPECT_FALSE(s.TraceHas("alert 3 1 \"Ravelton v2.7||Error #2|File not found\" \"_OK!\" -> 1"));
}

}  // namespace
}  // namespace ravelton::testing
