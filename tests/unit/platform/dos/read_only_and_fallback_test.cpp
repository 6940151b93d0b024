// Two things DOS does for a run without a drive of their own: a host directory served for reading
// only (--read-only), and the installed help text found for its bare name when the current
// directory has none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/fixtures/dos_calls.h"

namespace ravelton::testing {
namespace {

using platform::DriveConfig;

constexpr std::uint16_t kAccessDenied = 0x05, kWriteProtected = 0x13, kFileNotFound = 0x02, kNoMoreFiles = 0x12;

std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

class DosFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.Path("c/sub"));
        std::filesystem::create_directories(dir.Path("share"));
        std::ofstream(dir.Path("c/data.txt"), std::ios::binary) << "0123456789";
        std::ofstream(dir.Path("share/ravelton.doc"), std::ios::binary) << "installed help\r\n";
        config.Drive('C') = {DriveConfig::Kind::HostDirectory, dir.Path("c"), false};
        config.startDrive = 'C';
    }
    ImageDirectory dir;
    platform::MachineConfig config = BareConfig();
};

TEST_F(DosFiles, AReadOnlyHostDirectoryReadsAndAnswersEveryChangeAsWriteProtected) {
    config.Drive('C').readOnly = true;
    std::ofstream(dir.Path("c/locked.txt")) << "x";
    std::filesystem::permissions(dir.Path("c/locked.txt"), std::filesystem::perms::owner_read);
    TestMachine pc(config);
    DosCalls dos(*pc);
    EXPECT_EQ(Text(std::get<Bytes>(dos.ReadAll("DATA.TXT"))), "0123456789");
    EXPECT_EQ(dos.Find("*.*", 0x10).size(), 3u);  // DATA.TXT, LOCKED.TXT and SUB: a listing as ever

    // An open for writing is refused at once, so a program knows before it asks its user; a
    // file opened for reading gets no new date either.
    for (std::uint16_t mode : {0x3D01, 0x3D02}) {
        SCOPED_TRACE(mode);
        Registers opened = dos.Call(mode, "DATA.TXT");
        EXPECT_TRUE(opened.carry());
        EXPECT_EQ(opened.ax, kWriteProtected);
        EXPECT_EQ(dos.Call(mode, "NONE.TXT").ax, kFileNotFound);
    }
    Registers reading = dos.Call(0x3D00, "DATA.TXT");
    ASSERT_FALSE(reading.carry());
    Registers stamped = dos.Call(0x5701, "", 0, reading.ax, 0x2121);
    EXPECT_TRUE(stamped.carry());
    EXPECT_EQ(stamped.ax, kWriteProtected);
    dos.Call(0x3E00, "", 0, reading.ax);
    // A read-only file is refused for writing first, as on any drive.
    Registers locked = dos.Call(0x3D02, "LOCKED.TXT");
    EXPECT_TRUE(locked.carry());
    EXPECT_EQ(locked.ax, kAccessDenied);

    struct Change {
        const char* what;
        std::uint16_t ax, cx;
        const char* name;
    } changes[] = {
        {"create", 0x3C00, 0, "NEW.TXT"},  {"create over", 0x3C00, 0, "DATA.TXT"},   {"temporary", 0x5A00, 0, "\\"},
        {"delete", 0x4100, 0, "DATA.TXT"}, {"attributes", 0x4301, 0x01, "DATA.TXT"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Registers r = dos.Call(c.ax, c.name, c.cx);
        EXPECT_TRUE(r.carry());
        EXPECT_EQ(r.ax, kWriteProtected);
    }
    EXPECT_EQ(Text(ReadFile(dir.Path("c/data.txt"))), "0123456789");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("c/new.txt")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("c")), {}), 3);
}

TEST_F(DosFiles, TheInstalledHelpTextAnswersItsBareNameOnlyWhereTheCurrentDirectoryHasNone) {
    config.fallbackFiles = {dir.Path("share/ravelton.doc")};
    TestMachine pc(config);
    DosCalls dos(*pc);
    // Found and read by the name alone, in any case, from any current directory.
    for (const char* name : {"RAVELTON.DOC", "ravelton.doc"}) {
        SCOPED_TRACE(name);
        std::vector<Listed> found = dos.Find(name, 0x01);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].name, "RAVELTON.DOC");
        EXPECT_EQ(found[0].size, 16u);
        EXPECT_TRUE(found[0].attributes & 0x01);  // read-only
        EXPECT_EQ(Text(std::get<Bytes>(dos.ReadAll(name))), "installed help\r\n");
    }
    ASSERT_FALSE(dos.Call(0x3B00, "SUB").carry());
    EXPECT_EQ(Text(std::get<Bytes>(dos.ReadAll("RAVELTON.DOC"))), "installed help\r\n");

    // No listing, path, drive, wildcard or write reaches it.
    EXPECT_TRUE(dos.Find("*.*", 0x17).size() == 2u);  // . and .. of SUB
    EXPECT_TRUE(dos.Find("RAVELTON.*", 0x01).empty());
    for (const char* name : {"\\RAVELTON.DOC", "C:RAVELTON.DOC", "SUB\\RAVELTON.DOC", "RAVELTON.DO?"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(dos.Find(name, 0x01).empty());
        EXPECT_TRUE(dos.Call(0x3D00, name).carry());
    }
    for (std::uint16_t ax : {0x3D01, 0x3D02}) {
        Registers r = dos.Call(ax, "RAVELTON.DOC");
        EXPECT_TRUE(r.carry());
        EXPECT_EQ(r.ax, kFileNotFound);
    }
    Registers created = dos.Call(0x3C00, "RAVELTON.DOC");
    ASSERT_FALSE(created.carry());  // a file of its own in the current directory, as ever
    dos.Call(0x3E00, "", 0, created.ax);
    EXPECT_EQ(Text(ReadFile(dir.Path("share/ravelton.doc"))), "installed help\r\n");

    // A ravelton.doc of the current directory comes first.
    EXPECT_EQ(Text(std::get<Bytes>(dos.ReadAll("RAVELTON.DOC"))), "");
    ASSERT_FALSE(dos.Call(0x3B00, "\\").carry());
    std::ofstream(dir.Path("c/ravelton.doc"), std::ios::binary) << "own";
    EXPECT_EQ(Text(std::get<Bytes>(dos.ReadAll("RAVELTON.DOC"))), "own");
    EXPECT_EQ(dos.Find("RAVELTON.DOC", 0x01).at(0).size, 3u);
}

TEST_F(DosFiles, WithoutAnInstalledHelpTextTheNameIsNotFound) {
    config.fallbackFiles = {dir.Path("share/missing.doc"), dir.Path("share/not-a-dos-name.document")};
    std::ofstream(dir.Path("share/not-a-dos-name.document")) << "x";
    TestMachine pc(config);
    DosCalls dos(*pc);
    Registers found = dos.Call(0x4E00, "RAVELTON.DOC", 0x01);
    EXPECT_TRUE(found.carry());
    EXPECT_EQ(found.ax, kNoMoreFiles);
    EXPECT_TRUE(dos.Find("MISSING.DOC", 0x01).empty());
    EXPECT_TRUE(dos.Find("NOT-A-~1.DOC", 0x01).empty());
}

}  // namespace
}  // namespace ravelton::testing
