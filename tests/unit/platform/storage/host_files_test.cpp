// DOS file services over a host directory: names, listings, handles and confinement.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "platform/storage/beneath.h"
#include "platform/storage/file_system.h"
#include "platform/storage/host_directory.h"
#include "platform/storage/short_names.h"
#include "tests/fixtures/disk_images.h"
#include "tests/support/built_machine.h"

namespace ravelton::platform {
namespace {

namespace fs = std::filesystem;

// ShortNames returns one DOS name per host name, at the same index. "Long File Name.document"
// loses its spaces, is cut to six letters plus "~1" and keeps three letters of its extension:
// LONGFI~1.DOC.
TEST(ShortNames, ValidNamesStayAndOthersGetStableAliases) {
    struct Case {
        std::vector<std::string> host;  // in byte order
        std::vector<std::string> dos;
    };
    // In the rows below, only the last dot separates an extension, so "a.b.c" becomes AB~1.C, and
    // a leading dot separates none. Characters DOS refuses turn into underscores, and the two
    // UTF-8 bytes of the accented letter give a single one. In the last row the host's own
    // LONGNA~1.TXT keeps its name although it comes last, so the two long names start at ~2.
    const Case cases[] = {
        {{"README.TXT", "readme.txt"}, {"README.TXT", "README~1.TXT"}},  // case twins
        {{"Makefile", "notes.md"}, {"MAKEFILE", "NOTES.MD"}},
        {{"Long File Name.document"}, {"LONGFI~1.DOC"}},
        {{"a.b.c"}, {"AB~1.C"}},
        {{".bashrc"}, {"BASHRC~1"}},
        {{"x[1]+y.txt"}, {"X_1__Y~1.TXT"}},
        {{"caf\xc3\xa9.txt"}, {"CAF_~1.TXT"}},
        {{"longname1.txt", "longname2.txt", "LONGNA~1.TXT"}, {"LONGNA~2.TXT", "LONGNA~3.TXT", "LONGNA~1.TXT"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortNames(c.host), c.dos) << c.host[0];
}

// The table of a tricky directory: its host names in byte order and the DOS name of each.
struct AliasTable {
    // The two lists run in parallel: dos[i] is the name expected for host[i].
    std::vector<std::string> host, dos;
};

// Each line of the table is a DOS name, a tab and the host name; empty lines and lines starting
// with '#' are skipped.
AliasTable ReadAliasTable() {
    std::ifstream in(std::string(RAVELTON_SOURCE_DIR) + "/tests/fixtures/aliases/tricky_directory.tsv", std::ios::binary);
    EXPECT_TRUE(in) << "tricky_directory.tsv";
    AliasTable table;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The first tab is the separator, so a host name may itself contain tabs.
        std::size_t tab = line.find('\t');
        EXPECT_NE(tab, std::string::npos) << line;
        table.dos.push_back(line.substr(0, tab));
        table.host.push_back(line.substr(tab + 1));
    }
    // Alias numbers depend on the order of the names, and the listing test compares by index, so
    // an unsorted table would give misleading failures. std::string compares chars as unsigned
    // bytes, which puts UTF-8 names after ASCII ones.
    EXPECT_TRUE(std::is_sorted(table.host.begin(), table.host.end()));
    return table;
}

// The first few differences of two lists of DOS names, each as a failure naming the host name.
void ExpectSameNames(const std::vector<std::string>& shown, const std::vector<std::string>& expected,
                     const std::vector<std::string>& host) {
    // A length mismatch ends this function before the loop can index past the shorter list. ASSERT
    // returns from here only: the calling test goes on.
    ASSERT_EQ(shown.size(), expected.size());
    // At most ten differences are printed, since one shifted alias number can make every later
    // name of a series differ.
    int wrong = 0;
    for (std::size_t i = 0; i < shown.size() && wrong < 10; ++i)
        if (shown[i] != expected[i]) {
            ADD_FAILURE() << host[i] << ": " << shown[i] << " instead of " << expected[i];
            ++wrong;
        }
}

TEST(ShortNames, ATrickyDirectoryKeepsItsAliases) {
    AliasTable table = ReadAliasTable();
    ExpectSameNames(ShortNames(table.host), table.dos, table.host);
}

TEST(ShortNames, AHugeDirectoryNeverMakesALongerNameNorOneNameTwice) {
    std::vector<std::string> host;
    // Counting from 100000 keeps six digits in each name, so the list is in byte order and the
    // name at index i takes alias number i + 1.
    for (int i = 0; i < 20000; ++i) host.push_back("same-prefix-" + std::to_string(100000 + i) + ".data");
    std::vector<std::string> dos = ShortNames(host);
    for (const std::string& name : dos) EXPECT_TRUE(IsShortName(name)) << name;
    // The stem gives up a character for each extra digit, so that stem, tilde and number stay
    // within eight. Index 9 has number 10: "SAME-" and "~10" make 8. Index 19999 has number 20000:
    // "SA" and "~20000" make 8.
    const std::pair<int, const char*> numbered[] = {
        {0, "SAME-P~1.DAT"}, {9, "SAME-~10.DAT"}, {99, "SAME~100.DAT"}, {9999, "SA~10000.DAT"}, {19999, "SA~20000.DAT"}};
    for (const auto& [index, alias] : numbered) EXPECT_EQ(dos[static_cast<std::size_t>(index)], alias);
    // Sorting brings equal names together, so adjacent_find sees any duplicate. It comes last
    // because it breaks the link between index and host name that the checks above use.
    std::sort(dos.begin(), dos.end());
    EXPECT_EQ(std::adjacent_find(dos.begin(), dos.end()), dos.end());
}

TEST(HostListing, ADirectoryThatMayBeReadButNotSearchedShowsNoEntries) {
    // Its names can be read but no entry's size or date: none is listed, only "." and "..".
    std::string pattern = (fs::temp_directory_path() / "ravelton-unsearchable-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer it is given, hence the mutable string. It creates the
    // directory with mode 0700, so the chmod to 0755 below is what lets another user reach
    // "locked" at all.
    std::string top = mkdtemp(pattern.data());
    fs::create_directories(top + "/locked");
    // One name that needs an alias and one that is valid already: neither may be listed.
    std::ofstream(top + "/locked/a long name.txt") << "x";
    std::ofstream(top + "/locked/short.txt") << "y";
    ::chmod(top.c_str(), 0755);
    ::chmod((top + "/locked").c_str(), 0444);
    // 0 when only the dots are listed.
    auto check = [&top] {
        // The drive is attached inside the check, so that attaching and listing both run under the
        // user the check runs as.
        auto drive = HostDirectoryDrive::Attach(top);
        if (!drive) return 1;
        auto listing = (*drive)->List({"LOCKED"});
        if (!listing.has_value()) return 2;
        return listing.value()->Count() == 2 ? 0 : 3;
    };
    // Root may search anything: as root the listing runs as an ordinary user.
    EXPECT_EQ(ravelton::testing::AsOrdinaryUser(check), 0) << "1: not attached, 2: not listed, 3: entries listed, 9: no user";
    ::chmod((top + "/locked").c_str(), 0755);
    // The search permission had to come back first: without it an ordinary user could not delete
    // the files inside "locked".
    fs::remove_all(top);
}

}  // namespace

// googletest finds PrintTo by argument-dependent lookup, which does not look into unnamed
// namespaces, so it stands between the two.
void PrintTo(Confinement confinement, std::ostream* out) { *out << (confinement == Confinement::Kernel ? "openat2" : "walk"); }

namespace {

// Every host-directory test runs both ways of keeping paths inside the drive: the kernel's
// openat2 and the walk taken where the kernel has none.
class HostFiles : public ::testing::TestWithParam<Confinement> {
protected:
    // The tree has one of each kind the tests tell apart: plain, hidden and read-only files, a
    // directory whose name needs an alias, links that stay inside or lead out, and a FIFO. Tests
    // compare whole listings of the root, so an entry added here changes their expected lists.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ravelton-host-XXXXXX").string();
        top_ = mkdtemp(pattern.data());
        root_ = top_ + "/drive";
        fs::create_directories(root_ + "/Sub Dir");
        Write(root_ + "/readme.txt", "hello");
        Write(root_ + "/Sub Dir/inner.bin", "inside");
        Write(root_ + "/.hidden", "h");
        Write(root_ + "/locked.txt", "locked");
        ::chmod((root_ + "/locked.txt").c_str(), 0444);
        // This file lies beside the drive's root, not in it. Its text does not begin with "error",
        // so a test that manages to read it is told apart from one that is refused.
        Write(top_ + "/secret.txt", "outside");
        fs::create_symlink(top_ + "/secret.txt", root_ + "/escape.txt");
        fs::create_symlink("readme.txt", root_ + "/link.txt");
        fs::create_symlink(top_, root_ + "/outdir");
        ::mkfifo((root_ + "/pipe").c_str(), 0644);
        // The machine is built after the tree, with drive C confined in the way the test parameter
        // names.
        MachineConfig config = MachineConfig::Default(root_);
        config.Drive('C').confinement = GetParam();
        machine_ = ravelton::testing::BuiltMachine(config, frontend_, trace_);
        // The tests use fixed offsets in this segment: 100h for names, 400h for the disk transfer
        // area, 600h for the current directory and 800h for file data.
        data_ = machine_->Image().dataSegment;
    }
    void TearDown() override {
        // The machine goes before the directory that its drive C stands on.
        machine_.reset();
        fs::remove_all(top_);
    }
    // The temporary stream is closed at the end of the statement, so the text is in the file when
    // this returns.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // INT 21h with DS:DX pointing at the text.
    Registers Dos(std::uint16_t ax, const std::string& text = "", std::uint16_t cx = 0, std::uint16_t bx = 0) {
        // The terminating zero makes the text the ASCIIZ string DOS expects. Calls without a text
        // still write here: they leave an empty string at offset 100h.
        machine_->Mem().WriteBytes(FarPointer{data_, 0x100}.Linear(), text + '\0');
        Registers r;
        r.ax = ax;
        r.cx = cx;
        r.bx = bx;
        r.ds = data_;
        r.dx = 0x100;
        // The interrupt changes r in place. A set carry flag means failure, with the DOS error
        // code in AX.
        machine_->Interrupt(0x21, r);
        return r;
    }
    std::vector<std::string> Find(const std::string& pattern, std::uint16_t attributes) {
        // Function 1Ah sets the disk transfer area, where find-first and find-next leave each
        // match, so it has to come before the search.
        Registers dta;
        dta.setAh(0x1A);
        dta.ds = data_;
        dta.dx = 0x400;
        machine_->Interrupt(0x21, dta);
        std::vector<std::string> names;
        // Find-first (4Eh) and then find-next (4Fh) run until the carry flag ends the search. Each
        // find-next call overwrites the pattern with an empty string, so the search has to
        // continue from what find-first kept. The name lies at 1Eh in the transfer area: 13 bytes
        // hold an 8.3 name and its zero.
        for (Registers r = Dos(0x4E00, pattern, attributes); !r.carry(); r = Dos(0x4F00))
            names.push_back(machine_->Mem().ReadAsciiz(FarPointer{data_, 0x400 + 0x1E}.Linear(), 13));
        return names;
    }
    // Reads the attribute byte at 15h of the transfer area, so it speaks of the latest match:
    // after Find, the last entry found.
    std::uint8_t FoundAttribute() { return machine_->Mem().Read8(FarPointer{data_, 0x400 + 0x15}.Linear()); }
    // Opens the file read-only (3Dh), reads up to 100 bytes (3Fh) and closes it (3Eh). A failed
    // open gives "error" and the DOS code instead, so callers can compare either outcome as text.
    std::string ReadThroughDos(const std::string& name) {
        Registers r = Dos(0x3D00, name);
        if (r.carry()) return "error " + std::to_string(r.ax);
        std::uint16_t handle = r.ax;
        Registers read;
        read.setAh(0x3F);
        read.bx = handle;
        read.cx = 100;
        read.ds = data_;
        read.dx = 0x800;
        machine_->Interrupt(0x21, read);
        std::string text;
        for (std::uint16_t i = 0; i < read.ax; ++i)
            text.push_back(
                static_cast<char>(machine_->Mem().Read8(FarPointer{data_, static_cast<std::uint16_t>(0x800 + i)}.Linear())));
        Dos(0x3E00, "", 0, handle);
        return text;
    }

    std::string top_, root_;
    // The frontend and the trace are declared before machine_, which is built with them. Members
    // are destroyed in reverse order, so both outlive it.
    HeadlessFrontend frontend_{{}};
    Trace trace_;
    std::unique_ptr<Machine> machine_;
    std::uint16_t data_ = 0;
};

TEST_P(HostFiles, ListingShowsDosNamesAndAttributesAsDosMatchesThem) {
    // Files only: hidden files, directories, escaping symlinks and the FIFO are not listed.
    EXPECT_EQ(Find("*.*", 0), (std::vector<std::string>{"LINK.TXT", "LOCKED.TXT", "README.TXT"}));
    // 16h adds hidden (02h), system (04h) and directory (10h) entries to the ordinary files. The
    // order is that of the host names' bytes, not of the aliases: ".hidden", "Sub Dir", then the
    // lower-case names. The root has no dot entries, while the subdirectory below has.
    EXPECT_EQ(Find("*.*", 0x16), (std::vector<std::string>{"HIDDEN~1", "SUBDIR~1", "LINK.TXT", "LOCKED.TXT", "README.TXT"}));
    EXPECT_EQ(Find("R*.T?T", 0), (std::vector<std::string>{"README.TXT"}));
    // The result is dropped: the search is run for the attribute it leaves in the transfer area.
    Find("LOCKED.TXT", 0);
    EXPECT_EQ(FoundAttribute(), 0x21);  // archive, read-only
    EXPECT_EQ(Find("SUBDIR~1\\*.*", 0x10), (std::vector<std::string>{".", "..", "INNER.BIN"}));
    // No match in an existing directory is error 12h (no more files); a missing directory, below,
    // is error 3 (path not found).
    Registers none = Dos(0x4E00, "*.XYZ", 0);
    EXPECT_TRUE(none.carry());
    EXPECT_EQ(none.ax, 0x12);
    Registers badDir = Dos(0x4E00, "NODIR\\*.*", 0);
    EXPECT_EQ(badDir.ax, 3);
}

TEST_P(HostFiles, OnlyListedEntriesTakeAnAliasNumber) {
    // FIFOs, dangling symlinks and symlinks that lead out are not listed and leave no gap.
    std::string series = root_ + "/series";
    // The letters a to h fix the byte order, so entries to be left out stand between listed ones.
    // The directory is e, in the middle of the files.
    fs::create_directories(series + "/snapshot-e.jpg");
    Write(series + "/snapshot-a.jpg", "a");
    ::mkfifo((series + "/snapshot-b.jpg").c_str(), 0644);
    fs::create_symlink(top_ + "/secret.txt", series + "/snapshot-c.jpg");
    fs::create_symlink("snapshot-a.jpg", series + "/snapshot-d.jpg");
    Write(series + "/snapshot-f.jpg", "ffff");
    ::chmod((series + "/snapshot-f.jpg").c_str(), 0444);
    fs::create_symlink("nowhere", series + "/snapshot-g.jpg");
    Write(series + "/snapshot-h.jpg", "hh");
    // Name, attribute and size of each entry found.
    std::vector<std::string> found;
    // The search is written out here because each find-next overwrites the attribute and size of
    // the match before it, and Find keeps just the names.
    Registers dta;
    dta.setAh(0x1A);
    dta.ds = data_;
    dta.dx = 0x400;
    machine_->Interrupt(0x21, dta);
    for (Registers r = Dos(0x4E00, "SERIES\\SNAP*.*", 0x10); !r.carry(); r = Dos(0x4F00))
        found.push_back(machine_->Mem().ReadAsciiz(FarPointer{data_, 0x400 + 0x1E}.Linear(), 13) + " " +
                        std::to_string(FoundAttribute()) + " " +
                        std::to_string(machine_->Mem().Read32(FarPointer{data_, 0x400 + 0x1A}.Linear())));
    // a, d, e, f and h take numbers 1 to 5, while b, c and g take none. The link d shows its
    // target's size, 1. The directory has attribute 16, and the read-only file f has 33, which is
    // 32 for archive plus 1 for read-only.
    EXPECT_EQ(found, (std::vector<std::string>{"SNAPSH~1.JPG 32 1", "SNAPSH~2.JPG 32 1", "SNAPSH~3.JPG 16 0", "SNAPSH~4.JPG 33 4",
                                               "SNAPSH~5.JPG 32 2"}));
    // Opening has to number the entries as the listing does: if skipped entries counted here, ~5
    // would be another file.
    EXPECT_EQ(ReadThroughDos("SERIES\\SNAPSH~5.JPG"), "hh");
}

TEST_P(HostFiles, AHostDirectoryListsInByteOrderWithItsAliases) {
    // The tricky directory on disk, and its camera's series alone (names that share a prefix).
    AliasTable table = ReadAliasTable();
    std::vector<std::string> series;
    fs::create_directories(root_ + "/tricky");
    fs::create_directories(root_ + "/series");
    for (const std::string& name : table.host) {
        Write(root_ + "/tricky/" + name, "");
        // Picked from a sorted table, the series is in byte order as well, as the comparison by
        // index below needs.
        if (name.starts_with("IMG_2023")) {
            Write(root_ + "/series/" + name, "");
            series.push_back(name);
        }
    }
    // The mask includes hidden entries because the table may hold names with a leading dot.
    std::vector<std::string> found = Find("TRICKY\\*.*", 0x16);
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(found[0], ".");
    EXPECT_EQ(found[1], "..");
    // The two dot entries are skipped, since the table does not have them.
    ExpectSameNames(std::vector<std::string>(found.begin() + 2, found.end()), table.dos, table.host);
    found = Find("SERIES\\*.*", 0x16);
    // The expected names are computed afresh: with the other files gone, the aliases of the full
    // table need not hold for the series.
    ExpectSameNames(std::vector<std::string>(found.begin() + 2, found.end()), ShortNames(series), series);
}

TEST_P(HostFiles, OpeningAnAliasOpensThatHostFile) {
    EXPECT_EQ(ReadThroughDos("subdir~1\\inner.bin"), "inside");
    EXPECT_EQ(ReadThroughDos("C:\\README.TXT"), "hello");
    EXPECT_EQ(ReadThroughDos("link.txt"), "hello");  // a symlink that stays inside
}

TEST_P(HostFiles, NothingOutsideTheDriveCanBeReached) {
    // The names try parent steps, links by host name and by a would-be alias, host-style absolute
    // paths and a colon inside a name. The FIFO must be refused before it is opened, as opening
    // one for reading would wait for a writer.
    const char* refused[] = {"..\\secret.txt",
                             "SUBDIR~1\\..\\..\\secret.txt",
                             "escape.txt",
                             "/etc/passwd",
                             "..\\..\\..\\etc\\passwd",
                             "pipe",
                             "a:b.txt",
                             "...\\x",
                             "ESCAPE~1.TXT",
                             "OUTDIR\\SECRET.TXT"};
    for (const char* name : refused) EXPECT_TRUE(ReadThroughDos(name).starts_with("error")) << name;
    EXPECT_EQ(Dos(0x3B00, "..").ax, 3);
}

// The test does not fix the alias. It takes whatever name the new file adds to the listing and
// opens the file by that.
TEST_P(HostFiles, ANameEndingInADotOpensByTheNameItIsListedUnder) {
    struct Case {
        const char* host;
        const char* text;
    } cases[] = {{"notes.", "trailing dot"}, {"a.b.", "two dots, one trailing"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // Listed anew in each round, so that the file written in the round before is not counted
        // as added.
        std::vector<std::string> before = Find("*.*", 0);
        Write(root_ + "/" + c.host, c.text);
        std::vector<std::string> after = Find("*.*", 0);
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        std::vector<std::string> added;
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
        // Without exactly one new name there is nothing definite to open, and added[0] would not
        // exist for an empty list.
        if (added.size() != 1) {
            ADD_FAILURE() << "listed as " << ::testing::PrintToString(added);
            continue;
        }
        EXPECT_EQ(ReadThroughDos(added[0]), c.text) << added[0];
    }
}

TEST_P(HostFiles, WritesGoToTheHostFileAndReadOnlyIsRefused) {
    Registers r = Dos(0x3D02, "README.TXT");
    ASSERT_FALSE(r.carry());
    std::uint16_t handle = r.ax;
    // Seek, write and read calls fill their own registers, because Dos() points DX at the name
    // buffer. Function 42h with AL 0 seeks from the start of the file; here to offset 1, so that
    // "EL" replaces the "el" of "hello".
    Registers seek;
    seek.ax = 0x4200;
    seek.bx = handle;
    seek.dx = 1;
    machine_->Interrupt(0x21, seek);
    machine_->Mem().WriteBytes(FarPointer{data_, 0x800}.Linear(), "EL");
    Registers write;
    write.setAh(0x40);
    write.bx = handle;
    write.cx = 2;
    write.ds = data_;
    write.dx = 0x800;
    machine_->Interrupt(0x21, write);
    EXPECT_EQ(write.ax, 2);
    // The handle is closed before the host file is read, so the check does not depend on when
    // writes reach it.
    EXPECT_FALSE(Dos(0x3E00, "", 0, handle).carry());
    EXPECT_EQ(Read(root_ + "/readme.txt"), "hELlo");

    // Opening for writing and deleting are both refused with error 5 (access denied) while the
    // file is read-only. Setting its attributes to 20h drops that bit, after which the same delete
    // succeeds.
    Registers locked = Dos(0x3D01, "LOCKED.TXT");
    EXPECT_TRUE(locked.carry());
    EXPECT_EQ(locked.ax, 5);
    EXPECT_EQ(Dos(0x4100, "LOCKED.TXT").ax, 5);
    EXPECT_FALSE(Dos(0x4301, "LOCKED.TXT", 0x20).carry());  // clear read-only
    EXPECT_FALSE(Dos(0x4100, "LOCKED.TXT").carry());
    EXPECT_FALSE(fs::exists(root_ + "/locked.txt"));
}

TEST_P(HostFiles, CurrentDirectoryIsPerDriveAndRelativeNamesFollowIt) {
    EXPECT_FALSE(Dos(0x3B00, "\\SUBDIR~1").carry());
    EXPECT_EQ(ReadThroughDos("INNER.BIN"), "inside");
    // Function 47h with DL 0 asks for the default drive's directory and writes it to DS:SI,
    // without drive letter or leading backslash.
    Registers cwd;
    cwd.setAh(0x47);
    cwd.setDl(0);
    cwd.ds = data_;
    cwd.si = 0x600;
    machine_->Interrupt(0x21, cwd);
    EXPECT_EQ(machine_->Mem().ReadAsciiz(FarPointer{data_, 0x600}.Linear()), "SUBDIR~1");
    EXPECT_EQ(ReadThroughDos("..\\README.TXT"), "hello");
    EXPECT_EQ(Dos(0x3B00, "README.TXT").ax, 3);  // a file is no directory
}

TEST_P(HostFiles, CreateMakesTheFileAndDatesBefore1980ShowAs1980) {
    Registers created = Dos(0x3C00, "NEW.DAT", 0);
    ASSERT_FALSE(created.carry());
    Dos(0x3E00, "", 0, created.ax);
    EXPECT_TRUE(fs::exists(root_ + "/NEW.DAT"));
    EXPECT_EQ(Dos(0x3C00, "TOO LONG NAME.DAT", 0).ax, 3);

    // The second entry is the modification time: 86400 * 365 seconds after the epoch is 1 January
    // 1971, earlier than a DOS date can express.
    struct timespec old[2] = {{0, 0}, {86400 * 365, 0}};  // 1971
    ::utimensat(AT_FDCWD, (root_ + "/readme.txt").c_str(), old, 0);
    Registers r = Dos(0x3D00, "README.TXT");
    Registers stamp;
    stamp.ax = 0x5700;
    stamp.bx = r.ax;
    machine_->Interrupt(0x21, stamp);
    // A DOS date holds the year since 1980 from bit 9, the month from bit 5 and the day below: 0,
    // 1 and 1 make 33, which is 1 January 1980.
    EXPECT_EQ(stamp.dx, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(stamp.cx, 0);
}

}  // namespace
}  // namespace ravelton::platform

namespace ravelton::platform {
namespace {

TEST_P(HostFiles, HostDirectoriesMapBackToTheirDosPaths) {
    // Directory and link are made after the machine was built, so the mapping has to see the drive
    // as it is now.
    fs::create_directories(root_ + "/Sub Dir/deeper");
    fs::create_symlink(root_ + "/Sub Dir", root_ + "/shortcut");
    // Drives are counted from A as 0, so 2 is C.
    FileSystem* c = machine_->Files(2);
    ASSERT_NE(c, nullptr);
    struct Case {
        std::string host;
        // An empty DosPath is the drive's root; nullopt means that the host path has no place on
        // the drive.
        std::optional<DosPath> dos;
    };
    const Case cases[] = {
        {root_, DosPath{}},
        {root_ + "/Sub Dir", DosPath{"SUBDIR~1"}},
        {root_ + "/Sub Dir/deeper/", DosPath{"SUBDIR~1", "DEEPER"}},
        {root_ + "/shortcut/deeper", DosPath{"SUBDIR~1", "DEEPER"}},  // the real place, through the link
        {root_ + "/readme.txt", DosPath{"README.TXT"}},               // a file, by its name there
        {top_, std::nullopt},                                         // outside the drive
        {root_ + "/gone", std::nullopt},
    };
    for (const Case& k : cases) EXPECT_EQ(c->DosPathOf(k.host), k.dos) << k.host;
    // And the way there again.
    EXPECT_EQ(c->HostPathOf({"SUBDIR~1", "DEEPER"}), root_ + "/Sub Dir/deeper");
}

}  // namespace
}  // namespace ravelton::platform

namespace ravelton::platform {
namespace {

// Some container filters answer openat2 with EPERM instead of ENOSYS: the drive then confines by
// walking the path, so files still open and nothing outside is reached. The filter goes into a
// child process, which reports back through its exit code.
TEST_P(HostFiles, AFilterThatRefusesOpenat2StillLeavesTheDriveConfined) {
#if defined(__x86_64__)
    // System-call numbers differ between architectures, so the filter compares this value before
    // it looks at the number.
    constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
    GTEST_SKIP() << "no system-call filter written for this architecture";
#endif
    // A seccomp filter cannot be taken off again, so it must not be installed in the process that
    // runs the remaining tests.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The two last arguments of a jump are how many rules to skip on a match and on a
        // mismatch. A foreign architecture falls through to "allow"; the expected one skips it and
        // loads the call number. openat2 then falls through to EPERM, while any other call skips
        // that rule and is allowed.
        sock_filter rules[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(rules)), rules};
        // An unprivileged process may install a filter only after it has given up gaining new
        // privileges.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(2);
        MachineConfig config = MachineConfig::Default(root_);
        config.Drive('C').confinement = GetParam();
        // The machine from SetUp attached its drive before the filter existed, so a new one is
        // built under it.
        machine_ = ravelton::testing::BuiltMachine(config, frontend_, trace_);
        bool inside = ReadThroughDos("link.txt") == "hello" && ReadThroughDos("subdir~1\\inner.bin") == "inside";
        // The child leaves through _exit, which skips TearDown and the rest of the test run:
        // otherwise it would delete the directory the parent still uses.
        bool outside = ReadThroughDos("escape.txt").starts_with("error") && ReadThroughDos("..\\secret.txt").starts_with("error");
        ::_exit(inside ? (outside ? 0 : 4) : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "the filter could not be installed";
    EXPECT_NE(WEXITSTATUS(status), 3) << "files inside the drive did not open";
    EXPECT_NE(WEXITSTATUS(status), 4) << "a file outside the drive was reached";
    // Catches exit codes other than the three named above.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The result becomes part of the test's name, where googletest accepts letters, digits and
// underscores, and it must differ for each parameter.
std::string ConfinementName(const ::testing::TestParamInfo<Confinement>& info) {
    return info.param == Confinement::Kernel ? "Openat2" : "Walk";
}

INSTANTIATE_TEST_SUITE_P(BothWays, HostFiles, ::testing::Values(Confinement::Kernel, Confinement::Walk), ConfinementName);

// OpenBeneath itself, on paths and symlinks the drive's listing would never hand it: what
// openat2 allows the walk allows, and what it refuses the walk refuses with the same error.
class Beneath : public ::testing::TestWithParam<Confinement> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ravelton-beneath-XXXXXX").string();
        top_ = mkdtemp(pattern.data());
        std::string root = top_ + "/drive";
        fs::create_directories(root + "/Sub Dir/deeper");
        std::ofstream(top_ + "/secret.txt") << "outside";
        std::ofstream(root + "/readme.txt") << "hello";
        std::ofstream(root + "/Sub Dir/inner.bin") << "inside";
        // "at" is relative to the drive's root, but a relative target counts from the link's own
        // directory: from "Sub Dir/deeper", "../.." is the root and a third ".." leaves it.
        struct Link {
            std::string at, target;
        } links[] = {
            {"Sub Dir/up.txt", "../readme.txt"},            // climbs, and stays inside
            {"Sub Dir/deeper/top", "../.."},                // the root itself
            {"sublink", "Sub Dir"},                         // a directory inside
            {"chain", "sublink/up.txt"},                    // a link to a link
            {"escape.txt", top_ + "/secret.txt"},           // absolute
            {"up-and-out.txt", "../secret.txt"},            // relative, climbing out
            {"outdir", top_},                               // a directory outside, absolute
            {"reldir", ".."},                               // a directory outside, relative
            {"Sub Dir/deeper/out", "../../../secret.txt"},  // climbs one too many
            {"loop", "loop"},
            {"dangling", "nowhere"},
        };
        for (const Link& l : links) fs::create_symlink(l.target, root + "/" + l.at);
        // An O_PATH descriptor cannot be read from, but it serves as the starting point for
        // opening paths below it.
        rootFd_ = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    void TearDown() override {
        ::close(rootFd_);
        fs::remove_all(top_);
    }
    // What a read of the opened file gives, or the error.
    std::string ReadBeneath(const std::string& relative) {
        auto fd = OpenBeneath(rootFd_, relative, O_RDONLY, 0, GetParam());
        if (!fd) return std::string("errno ") + std::to_string(fd.error().code);
        char text[64];
        ssize_t n = ::read(fd->Get(), text, sizeof text);
        return n < 0 ? "unreadable" : std::string(text, static_cast<std::size_t>(n));
    }
    std::string top_;
    int rootFd_ = -1;
};

// Written just as ReadBeneath reports a failure, so one string comparison covers both contents and
// errors.
std::string Errno(int e) { return "errno " + std::to_string(e); }

TEST_P(Beneath, SymlinksInsideWorkAndNothingLeadsOut) {
    ASSERT_GE(rootFd_, 0);
    struct Case {
        std::string path, read;
    } cases[] = {
        {"readme.txt", "hello"},
        {"Sub Dir/inner.bin", "inside"},
        {"Sub Dir/up.txt", "hello"},
        {"sublink/inner.bin", "inside"},
        {"Sub Dir/deeper/top/readme.txt", "hello"},
        {"chain", "hello"},
        {"Sub Dir/../readme.txt", "hello"},
        {"escape.txt", Errno(EXDEV)},
        {"up-and-out.txt", Errno(EXDEV)},
        {"outdir/secret.txt", Errno(EXDEV)},
        {"reldir/secret.txt", Errno(EXDEV)},
        {"reldir/drive/readme.txt", Errno(EXDEV)},  // out and back in is still out
        {"Sub Dir/deeper/out", Errno(EXDEV)},
        {"../secret.txt", Errno(EXDEV)},
        {"/etc/passwd", Errno(EXDEV)},
        {"loop", Errno(ELOOP)},
        {"dangling", Errno(ENOENT)},
        {"readme.txt/x", Errno(ENOTDIR)},
    };
    // EXDEV is what openat2 gives when a path would leave the starting directory. Absolute paths
    // and absolute links count as leaving, wherever they point, while ".." is allowed as long as
    // it stays below the root.
    for (const Case& c : cases) EXPECT_EQ(ReadBeneath(c.path), c.read) << c.path;
}

TEST_P(Beneath, DirectoriesAndNewFilesAreReachedThroughInsideLinksOnly) {
    ASSERT_GE(rootFd_, 0);
    struct Case {
        std::string path;
        int flags;
        bool opens;
    } cases[] = {
        {"", O_PATH | O_DIRECTORY, true},
        {"sublink", O_RDONLY | O_DIRECTORY, true},
        {"Sub Dir/deeper/top", O_PATH | O_DIRECTORY, true},
        {"outdir", O_RDONLY | O_DIRECTORY, false},
        {"outdir", O_PATH, false},
        {"reldir", O_PATH | O_DIRECTORY, false},
        {"sublink/new.txt", O_RDWR | O_CREAT, true},
        {"outdir/new.txt", O_RDWR | O_CREAT, false},
        {"reldir/new.txt", O_RDWR | O_CREAT, false},
    };
    for (const Case& c : cases) {
        // The mode is passed in the cases without O_CREAT too. openat2 itself rejects a non-zero
        // mode there, so OpenBeneath must not hand it on unchanged.
        auto fd = OpenBeneath(rootFd_, c.path, c.flags, 0644, GetParam());
        EXPECT_EQ(fd.has_value(), c.opens) << c.path << ": " << (fd ? "opened" : std::strerror(fd.error().code));
    }
    // The file made through "sublink" has to appear in the directory the link names. Both refused
    // creations would have made the same file, new.txt beside the drive, so one check covers them.
    EXPECT_TRUE(fs::exists(top_ + "/drive/Sub Dir/new.txt"));
    EXPECT_FALSE(fs::exists(top_ + "/new.txt"));
}

INSTANTIATE_TEST_SUITE_P(BothWays, Beneath, ::testing::Values(Confinement::Kernel, Confinement::Walk), ConfinementName);

}  // namespace
}  // namespace ravelton::platform
