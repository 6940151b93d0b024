// Chains that reach another file's clusters on a FAT volume: the file editor reads them (a user
// recovering data needs them), saying once whose they are too, but a Write into them is refused
// with one alert naming the other file, and nothing is written; the file's own clusters stay
// writable.
#include <gtest/gtest.h>

#include "app/program.h"
#include "editors/file_editor.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"

namespace ravelton::testing {
namespace {

const std::string kQuestion = R"(alert 3 1 "Ravelton v2.7||Write File ... |Be Careful! This is permanent." "_Cont|_Abort" -> 1)";

// A 1.44 MB floppy of one-sector clusters: TEST1.TXT (1024 bytes of 'A') in clusters 2 and 3,
// TEST2.TXT (2048 bytes of 'B') in 4 to 7, and then TEST2's second cluster linked to 2, so that
// its last 1024 bytes are TEST1's.
class SharedClusters : public ::testing::Test {
protected:
    void SetUp() override {
        image = dir.MakeFloppy("disk.img");
        for (const auto& [name, size, fill] : {std::tuple{"TEST1.TXT", 1024, 'A'}, std::tuple{"TEST2.TXT", 2048, 'B'}}) {
            WriteFile(dir.Path("f"), Bytes(static_cast<std::size_t>(size), static_cast<std::uint8_t>(fill)));
            ASSERT_TRUE(Shell("mcopy -i " + Quoted(image) + " " + Quoted(dir.Path("f")) + " ::" + name));
        }
        // FAT12 entry 5 (bytes 7 and 8 of each FAT, its high 12 bits) becomes 002h.
        for (std::uint64_t fat : {512u, 10u * 512}) {
            Bytes pair = ReadAt(image, fat + 7, 2);
            std::uint32_t value = (pair[0] | pair[1] << 8) & 0x000F;
            value |= 0x002 << 4;
            WriteAt(image, fat + 7, Bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
        }
        s.config.Drive('C') = ImageDrive(image);
    }

    // Edit, File on the row, to the page (a key for the note of a shared one), $AB into its byte
    // 35, Write, Cont, and a key for any alert.
    void EditAndWrite(int row, int page, bool noted) {
        std::string keys = row == 1 ? "key Down\n" : "";
        keys += "key Enter\n";
        if (page != 0) keys += "key g\ntype " + std::to_string(page) + "\nkey Enter\n";
        if (noted) keys += "key Enter\n";
        keys += "click 156 57\ntype $AB\nkey Enter\nkey w\nkey c\nkey Enter\n";
        s.Run("click 600 400\n" + keys, [](Program& p) {
            if (p.StartUp()) FileEditor(p);
        });
    }

    // Edit, File on the row, and then `keys`.
    void Edit(int row, const std::string& keys) {
        s.Run("click 600 400\n" + std::string(row == 1 ? "key Down\n" : "") + "key Enter\n" + keys, [](Program& p) {
            if (p.StartUp()) FileEditor(p);
        });
    }

    static std::string Note(const std::string& other) {
        return "alert 3 1 \"Ravelton v2.7||These bytes also belong to " + other + "\" \"_OK!\" -> 1";
    }

    std::vector<std::string> Alerts() const { return s.TraceLines("alert"); }

    ImageDirectory dir;
    std::string image;
    Scenario s;
};

TEST_F(SharedClusters, AWriteIntoAnotherFilesBytesIsRefusedNamingIt) {
    const struct {
        int row, page;
        const char* other;  // as the trace writes it, its backslash doubled
        char shown;         // the page's first byte as read
    } cases[] = {
        {1, 1024, "\\\\TEST1.TXT", 'A'},  // TEST2's pages past its own clusters hold TEST1's bytes
        {0, 0, "\\\\TEST2.TXT", 'A'},     // and TEST1's own bytes are TEST2's too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other);
        const Bytes before = ReadFile(image);
        EditAndWrite(c.row, c.page, true);
        EXPECT_EQ(s.Prog().Editor().page[0], c.shown) << "the shared bytes read";
        // The note as the page was shown, the question, and one alert after it.
        EXPECT_EQ(Alerts(), (std::vector<std::string>{Note(c.other), kQuestion, Note(c.other)}));
        EXPECT_TRUE(ReadFile(image) == before) << "written";
    }
}

TEST_F(SharedClusters, AFilesOwnClustersStayWritable) {
    EditAndWrite(1, 0, false);
    EXPECT_EQ(Alerts(), std::vector<std::string>{kQuestion});
    // TEST2's first cluster, 4, is sector 33 + 2 of the data area.
    EXPECT_EQ(ReadAt(image, (33 + 2) * 512 + 35, 1), Bytes{0xAB});
}

// Reading: a page that another file holds too is shown with one note naming it, the first time
// only; a page of the file's own clusters says nothing.
TEST_F(SharedClusters, ASharedPageIsReadWithItsOtherOwnerSaidOnce) {
    const struct {
        const char* name;
        int row;
        std::string keys;
        std::vector<std::string> alerts;
        char shown;  // the last page's first byte
    } cases[] = {
        {"TEST2's own first page", 1, "", {}, 'B'},
        {"TEST2's page in TEST1's clusters, twice",
         1,
         "key g\ntype 1024\nkey Enter\nkey Enter\nkey Home\nkey g\ntype 1024\nkey Enter\n",
         {Note("\\\\TEST1.TXT")},
         'A'},
        {"TEST1's first page", 0, "key Enter\n", {Note("\\\\TEST2.TXT")}, 'A'},
    };
    const Bytes before = ReadFile(image);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Edit(c.row, c.keys);
        EXPECT_EQ(Alerts(), c.alerts);
        EXPECT_EQ(s.Prog().Editor().page[0], c.shown);
    }
    EXPECT_TRUE(ReadFile(image) == before) << "written";
}

}  // namespace
}  // namespace ravelton::testing
