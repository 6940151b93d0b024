// Find in the three editors: hits across a page and a sector, at the very last byte, none;
// wildcards and case; the highlight and the message; F3; DiscardCheck first; Esc during a
// long search; sectors that cannot be read; nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "app/program.h"
#include "tests/fixtures/disk_images.h"
#include "tests/fixtures/scenario.h"
#include "ui/colours.h"

namespace ravelton::testing {
namespace {

const std::string kOpenSectors = "click 600 400\nkey a\ntype a\nkey c\n";
const std::string kOpenMemory = "click 600 400\nkey m\n";
const std::string kOpenFile = "click 600 400\nkey f\nkey Enter\n";
constexpr std::uint64_t kFloppyBytes = 1440 * 1024;

std::string Find(const std::string& pattern) { return "key f\ntype " + pattern + "\nkey Enter\n"; }

std::vector<std::string> FindLines(const Scenario& s) { return s.TraceLines("find"); }

// The info area's message, yellow on black.
bool InfoIs(const Scenario& s, const std::string& text) { return s.TextIs(488, 448, text, kYellow, kBlack); }

// Page byte i drawn in both columns in these colours.
bool ByteShown(Scenario& s, int i, int foreground, int background) {
    const std::uint8_t b = s.Prog().Editor().page[static_cast<std::size_t>(i)];
    const char hex[] = {"0123456789ABCDEF"[b >> 4], "0123456789ABCDEF"[b & 15], 0};
    const int y = 42 + 12 * (i / 16);
    return s.TextTopIs(80 + 24 * (i % 16), y, hex, foreground, background, 12) &&
           s.TextTopIs(472 + 8 * (i % 16), y, std::string(1, static_cast<char>(b)), foreground, background, 12);
}

const std::string kNotFound = R"(alert 1 1 "Ravelton v2.7||Not found!" "OK!" -> 1)";

// A FAT12 floppy in A: with bytes placed where the cases look for them.
class SectorFind : public ::testing::Test {
protected:
    SectorFind() {
        floppy = dir.MakeFloppy("a.img");
        WriteAt(floppy, 0x3FE, Bytes{'H', 'e', 'L', 'L', 'o'});          // across sectors 1 and 2
        WriteAt(floppy, 40 * 512 + 0x10, Bytes{'M', 'Z', 0x90, 0x00});   // sector 40
        WriteAt(floppy, 41 * 512 + 0x20, Bytes{'M', 'Z', 0x91, 0x01});   // a near miss
        WriteAt(floppy, 42 * 512 + 0x30, Bytes{'M', 'Z', 0x92, 0x00});   // the second hit
        WriteAt(floppy, kFloppyBytes - 3, Bytes{0xC3, 0xB5, 0xA7});      // the very last bytes
        WriteAt(floppy, 254 * 512 - 2, Bytes{'S', 'E', 'A', 'M', '!'});  // across two reads of 127 sectors
        s.config.Drive('A') = ImageDrive(floppy, 0, false, true);
    }
    ImageDirectory dir;
    std::string floppy;
    Scenario s;
};

TEST_F(SectorFind, HitsMoveToTheirSectorAndAreMarked) {
    struct Case {
        const char* name;
        std::string keys;
        std::string trace;
        std::int32_t sector;
        std::string info;
        int firstByte, count;  // page bytes shown highlighted
    } cases[] = {
        {"text in either case across a sector", Find("hello"), R"(find "hello" -> found 000003FE)", 1, "Found at 000001FE", 510,
         2},
        {"across two reads", Find("seam!"), R"(find "seam!" -> found 0001FBFE)", 253, "Found at 000001FE", 510, 2},
        {"wildcard", Find("$4D 5A ?? 00"), R"(find "$4D 5A ?? 00" -> found 00005010)", 40, "Found at 00000010", 16, 4},
        {"F3 goes on past the near miss", Find("$4D5A??00") + "key F3\n", R"(find "$4D5A??00" -> found 00005430)", 42,
         "Found at 00000030", 48, 4},
        {"the very last byte", Find("$B5A7"), R"(find "$B5A7" -> found 00167FFE)", 2879, "Found at 000001FE", 510, 2},
        {"Ctrl+F asks too", "keyword 2106\ntype $C3\nkey Enter\n", R"(find "$C3" -> found 00167FFD)", 2879, "Found at 000001FD",
         509, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.Run(kOpenSectors + c.keys), 3);
        EXPECT_EQ(FindLines(s).back(), c.trace);
        EXPECT_EQ(s.Prog().Disk().currentSector, c.sector);
        EXPECT_TRUE(InfoIs(s, c.info));
        EXPECT_EQ(ReadAt(floppy, std::uint64_t(c.sector) * 512, 512),
                  Bytes(s.Prog().Editor().page.begin(), s.Prog().Editor().page.end()));
        auto marked = [&c](int i) { return i >= c.firstByte && i < c.firstByte + c.count; };
        for (int i = 0; i < 512; ++i) {
            // A marked cell, as byte entry's, covers the top of the one below it.
            if (i >= 16 && marked(i - 16)) continue;
            EXPECT_TRUE(ByteShown(s, i, marked(i) ? kWhite : kBlack, marked(i) ? kBlack : kLightGrey)) << i;
        }
    }
}

TEST_F(SectorFind, TheNextCommandTakesTheMarkAway) {
    EXPECT_EQ(s.Run(kOpenSectors + Find("$4D 5A ?? 00") + "key c\nkey Enter\n"), 3);
    EXPECT_TRUE(ByteShown(s, 16, kBlack, kLightGrey));
    EXPECT_FALSE(InfoIs(s, "Found at 00000010"));
    EXPECT_EQ(s.Prog().Disk().currentSector, 40);
}

TEST_F(SectorFind, NoHitBeepsAndLeavesTheView) {
    const Bytes before = ReadFile(floppy);
    struct Case {
        const char* name;
        std::string keys;
        std::string trace;
        std::int32_t sector;
    } cases[] = {
        {"nowhere", "key PgDn\n" + Find("zzqzz"), R"(find "zzqzz" -> not found)", 100},
        {"case matters only for letters", Find("$6865 6C6C 6F"), R"(find "$6865 6C6C 6F" -> not found)", 0},
        {"F3 after the last hit", Find("$4D5A??00") + "key F3\nkey F3\n", R"(find "$4D5A??00" -> not found)", 42},
        {"nothing after the last byte", Find("$A7") + "key F3\n", R"(find "$A7" -> not found)", 2879},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.Run(kOpenSectors + c.keys + "key Enter\n"), 3);
        const auto trace = s.Trace();
        ASSERT_GE(trace.size(), 3u);
        EXPECT_EQ(trace[trace.size() - 3], c.trace);
        EXPECT_EQ(trace[trace.size() - 2], "beep");
        EXPECT_EQ(trace.back(), kNotFound);
        EXPECT_EQ(s.Prog().Disk().currentSector, c.sector);
    }
    EXPECT_TRUE(ReadFile(floppy) == before);
}

TEST_F(SectorFind, PatternsThatAreNoPatterns) {
    struct Case {
        const char* name;
        std::string keys;
        const char* alert;  // nullptr: nothing happens
    } cases[] = {
        {"empty", "key f\nkey Enter\n", nullptr},
        {"odd digits", Find("$55A"), R"(alert 3 1 "Ravelton v2.7||Input Error, not numeric!" "Abort" -> 1)"},
        {"not hex", Find("$5G"), R"(alert 3 1 "Ravelton v2.7||Input Error, not numeric!" "Abort" -> 1)"},
        {"more than 32 bytes", Find(std::string(33, 'x')), R"(alert 3 1 "Ravelton v2.7||Out of Range ..." "Abort" -> 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.Run(kOpenSectors + c.keys + "key Enter\n"), 3);
        EXPECT_TRUE(FindLines(s).empty());
        const auto trace = s.Trace();
        const auto alerts =
            std::count_if(trace.begin(), trace.end(), [](const std::string& l) { return l.rfind("alert", 0) == 0; });
        EXPECT_EQ(alerts, c.alert ? 2 : 1);  // the disk question first
        if (c.alert) {
            EXPECT_EQ(trace.back(), c.alert);
        }
        EXPECT_EQ(s.Prog().Disk().currentSector, 0);
    }
}

// The prompt holds the last pattern of the run: Enter alone finds it again, from after the hit.
TEST_F(SectorFind, ThePromptHoldsTheLastPattern) {
    EXPECT_EQ(s.Run(kOpenSectors + Find("$4D5A??00") + "key f\nkey Enter\n"), 3);
    const auto lines = FindLines(s);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], R"(find "$4D5A??00" -> found 00005430)");
}

TEST_F(SectorFind, AModifiedPageAsksFirst) {
    const std::string edit = "click 84 33\ntype $5A\nkey Enter\n";
    const std::string question = R"(alert 2 1 "Ravelton v2.7||DATA has been modified!|Continue anyways?" "_Yes|_No" -> )";
    // No: nothing is searched, the edit stays.
    EXPECT_EQ(s.Run(kOpenSectors + edit + Find("hello") + "key n\n"), 3);
    EXPECT_TRUE(s.TraceHas(question + "2"));
    EXPECT_TRUE(FindLines(s).empty());
    EXPECT_EQ(s.Prog().Editor().page[0], 0x5A);
    EXPECT_TRUE(s.Prog().Editor().modifiedFlag);
    // Yes: the search runs and the edit is gone, never written.
    EXPECT_EQ(s.Run(kOpenSectors + edit + Find("hello") + "key y\n"), 3);
    EXPECT_TRUE(s.TraceHas(question + "1"));
    EXPECT_EQ(FindLines(s), std::vector<std::string>{R"(find "hello" -> found 000003FE)"});
    EXPECT_FALSE(s.Prog().Editor().modifiedFlag);
    EXPECT_EQ(ReadAt(floppy, 0, 1), Bytes{0xEB});
}

// Sectors past the end of the image, which its boot sector claims, cannot be read: they are
// skipped, counted and said, and nothing hangs.
TEST(SectorFindFailures, UnreadableSectorsAreSkippedAndCounted) {
    ImageDirectory dir;
    std::string longer = dir.MakeFloppy("long.img");
    Bytes total(2);
    PutLe(total, 0, 3000, 2);
    WriteAt(longer, 19, total);
    const Bytes before = ReadFile(longer);
    Scenario s;
    s.config.Drive('D') = ImageDrive(longer);
    EXPECT_EQ(s.Run("click 600 400\nkey a\ntype d\n" + Find("zzqzz") + "key Enter\n"), 3);
    EXPECT_EQ(FindLines(s), std::vector<std::string>{R"(find "zzqzz" -> not found, 120 unreadable)"});
    EXPECT_EQ(s.Trace().back(), R"(alert 1 1 "Ravelton v2.7||Not found!|120 sectors could not be read." "OK!" -> 1)");
    EXPECT_EQ(s.Prog().Disk().currentSector, 0);
    EXPECT_TRUE(ReadFile(longer) == before);
}

// Esc stops a long search where it is; the view stays.
// A script's lines are for the program's waits: a long search's looks at the keyboard amid its
// work take none, so the line after the find comes once it is over (Esc during a search is the
// window's; see RealWindow.ALongFindStopsAtEsc).
TEST(SectorFindFailures, AScriptsNextLineWaitsForALongSearchToEnd) {
    ImageDirectory dir;
    std::string big = dir.MakeFat("big.img", 256 * 1024, "-F 32");
    WriteAt(big, (256u << 20) - 5, Bytes{'Z', 'Q', 'X', 'Z', 'Q'});
    Scenario s;
    s.config.Drive('D') = ImageDrive(big);
    EXPECT_EQ(s.Run("click 600 400\nkey a\ntype d\nkey PgDn\n" + Find("zqxzq") + "key Esc\n"), 3);
    EXPECT_EQ(FindLines(s), std::vector<std::string>{R"(find "zqxzq" -> found 0FFFFFFB)"});
    EXPECT_EQ(s.Prog().Disk().currentSector, (256 << 20) / 512 - 1) << "at the hit's sector";
}

TEST(MemoryFind, FindsInTheWholeAddressSpace) {
    struct Case {
        const char* name;
        std::string keys;
        std::string trace;
        std::int64_t pageOffset;
        std::string info;
    } cases[] = {
        {"ROM signature", Find("$55 AA 40"), R"(find "$55 AA 40" -> found 000C0000)", 0xC0000, "Found at 000C0000"},
        {"either case", Find("vga bios"), R"(find "vga bios" -> found 000C001E)", 0xC0010, "Found at 000C001E"},
        {"the reset jump, from the page shown", "key g\ntype F0000\nkey Enter\n" + Find("$EA ?? E0 00 F0"),
         R"(find "$EA ?? E0 00 F0" -> found 000FFFF0)", 0xFFFF0, "Found at 000FFFF0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        EXPECT_EQ(s.Run(kOpenMemory + c.keys), 3);
        EXPECT_EQ(FindLines(s), std::vector<std::string>{c.trace});
        EXPECT_EQ(s.Prog().Editor().pageOffset, c.pageOffset);
        EXPECT_TRUE(InfoIs(s, c.info));
    }
    Scenario none;
    EXPECT_EQ(none.Run(kOpenMemory + "key g\ntype 10FE00\nkey Enter\n" + Find("$EA ?? E0") + "key Enter\n"), 3);
    EXPECT_EQ(FindLines(none), std::vector<std::string>{R"(find "$EA ?? E0" -> not found)"});
    EXPECT_EQ(none.Trace().back(), kNotFound);
    EXPECT_EQ(none.Prog().Editor().pageOffset, 0x10FE00);
}

// Without an extended-memory driver the A20 line is off: from 100000h on the search sees the
// first 64 KB again, the tick counter's bytes as the program reads them included.
TEST(MemoryFind, TheHighMemoryAreaWithoutA20IsTheFirst64KbAgain) {
    Scenario s;
    s.config.xmsKilobytes = 0;
    EXPECT_EQ(s.Run(kOpenMemory), 3);
    // The 28 bytes of the BIOS data area before the tick counter, and the counter, which moves
    // on as time goes: "??".
    constexpr std::uint32_t kFrom = 0x450, kTicks = 0x46C;
    std::string hex = "$";
    for (std::uint32_t a = kFrom; a < kTicks; ++a) {
        const std::uint8_t b = s.Pc().Mem().Read8(a);
        hex += "0123456789ABCDEF"[b >> 4];
        hex += "0123456789ABCDEF"[b & 15];
    }
    hex += "????????";
    auto matchesAt = [&s](std::uint32_t at) {
        for (std::uint32_t i = 0; i < kTicks - kFrom; ++i)
            if (s.Pc().Mem().Read8(at + i) != s.Pc().Mem().Read8(kFrom + i)) return false;
        return true;
    };
    std::uint32_t first = 0;
    while (!matchesAt(first)) ++first;
    char expected[9];
    std::snprintf(expected, sizeof expected, "%08X", 0x100000 + first);
    EXPECT_EQ(s.Run(kOpenMemory + "key g\ntype 100000\nkey Enter\n" + Find(hex)), 3);
    EXPECT_EQ(FindLines(s), std::vector<std::string>{"find \"" + hex + "\" -> found " + expected});
}

TEST(FileFind, FindsAcrossAPageAndAtTheLastByte) {
    Scenario s;
    std::string bytes(5000, 'x');
    bytes.replace(509, 5, "NEEDL");
    bytes.replace(4997, 3, "END");
    const std::string path = s.HostDirectory() + "/data.bin";
    std::ofstream(path, std::ios::binary) << bytes;
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    struct Case {
        const char* name;
        std::string keys;
        std::string trace;
        std::int64_t pageOffset;
    } cases[] = {
        {"across pages", Find("needl"), R"(find "needl" -> found 000001FD)", 0x1F0},
        {"the last bytes, on the last page", Find("end"), R"(find "end" -> found 00001385)", 5000 - 512 + 8},
        {"none after them", Find("end") + "key F3\n", R"(find "end" -> not found)", 5000 - 512 + 8},
        {"from the page shown", "key End\n" + Find("needl"), R"(find "needl" -> not found)", 5000 - 512 + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.Run(kOpenFile + c.keys), 3);
        EXPECT_EQ(FindLines(s).back(), c.trace);
        EXPECT_EQ(s.Prog().Editor().pageOffset, c.pageOffset);
    }
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

}  // namespace
}  // namespace ravelton::testing
