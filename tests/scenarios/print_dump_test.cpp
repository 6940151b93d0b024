// Printing the page: readiness over INT 17h, and the exact bytes that reach LPT1's sink.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/program.h"
#include "editors/memory_editor.h"
#include "hexedit/print_dump.h"
#include "tests/fixtures/scenario.h"

namespace ravelton::testing {
namespace {

// Checks printing at three levels: the whole output of one page, the conditions under which a dump
// goes out at all, and the layout of a single line. The first two run the program, open the memory
// editor at 12340h, press P and look at LPT1.PRN in the host directory; the last calls
// PrintedLine() directly. The file is read in binary so that carriage returns, control bytes and
// bytes above 7Fh compare exactly.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kOpenAt12340 = "click 600 400\nkey m\nkey g\ntype 12340\nkey Enter\n";

TEST(PrintDump, MemoryPageReachesTheFileWhole) {
    Scenario s;
    // Printed at 10:20:31.5: the chirps of the About screen and of the Goto entry take nine ticks
    // each, and nine more are waited, 27 of 18.2 a second after 10:20:30.
    EXPECT_EQ(s.Run(kOpenAt12340 + "wait 9\nkey p\n",
                    [](Program& p) {
                        // The page at 12340h holds 00h..FFh twice.
                        for (std::uint32_t i = 0; i < 512; ++i) p.Pc().WriteMemory(0x12340 + i, static_cast<std::uint8_t>(i));
                        // The pattern must be in memory before this call, because the script runs
                        // inside it and the editor reads the page when Goto arrives there.
                        p.Run();
                    }),
              3);
    std::string printed = ReadFile(s.HostDirectory() + "/LPT1.PRN");
    std::string setUp = "\x1B\x40\x1B\x4D\x1B\x6C\x08\x1B\x7E\x01";
    ASSERT_EQ(printed.substr(0, setUp.size()), setUp);
    // The first blank line ends the header; the set-up bytes contain no line end that could match
    // earlier.
    std::size_t headerEnd = printed.find("\r\n\r\n");
    ASSERT_NE(headerEnd, std::string::npos);
    std::string header = printed.substr(setUp.size(), headerEnd - setUp.size());
    EXPECT_EQ(header, "Memory Dump    (Offset: 74560)    07/08/1995    10:20:31");
    std::string body = printed.substr(headerEnd + 4);
    // A line is 8 address digits and a blank, 16 * 3 for the hex pairs, one more blank, 16
    // characters and CR LF: 9 + 48 + 1 + 16 + 2 = 76. The characters therefore start at column 58.
    // Four closing bytes follow the 32 lines.
    ASSERT_EQ(body.size(), 32 * 76 + 4u);
    EXPECT_EQ(body.substr(0, 76), "00012340 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................\r\n");
    EXPECT_EQ(body.substr(2 * 76, 76), "00012360 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F   !\"#$%&'()*+,-./\r\n");
    EXPECT_EQ(body.substr(7 * 76, 76), "000123B0 70 71 72 73 74 75 76 77 78 79 7A 7B 7C 7D 7E 7F  pqrstuvwxyz{|}~.\r\n");
    EXPECT_EQ(body.substr(9 * 76 + 58, 16), "................");  // 90h..9Fh
    EXPECT_EQ(body.substr(10 * 76 + 58, 16), std::string("\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF", 16));
    EXPECT_EQ(body.substr(32 * 76), "\x0C\x07\x1B\x40");
    // The traced count covers everything sent, from the set-up to the closing bytes.
    EXPECT_TRUE(s.TraceHas("print LPT1 " + std::to_string(printed.size())));
    // The notice is gone again.
    EXPECT_EQ(s.Pixel(500, 440), 0);
}

struct Readiness {
    const char* name;
    // Without a value no status is forced on LPT1, and the Ready case prints.
    std::optional<std::uint8_t> lpt1Status;
    bool lpt2;  // a ready LPT2
    bool unwritable;
    bool prints;
};

class PrinterReadiness : public ::testing::TestWithParam<Readiness> {};

TEST_P(PrinterReadiness, DecidesWhetherTheDumpGoesOut) {
    const Readiness& c = GetParam();
    Scenario s;
    auto& lpt1 = s.config.printers[0];
    if (c.unwritable) lpt1.path = s.HostDirectory() + "/no/such/dir/LPT1.PRN";
    lpt1.fixedStatus = c.lpt1Status;
    if (c.lpt2) s.config.printers[1] = {platform::PrinterConfig::Kind::File, s.HostDirectory() + "/LPT2.PRN", {}, {}};
    // Enter answers the alert if there is one; after a successful print it does nothing in the
    // editor.
    EXPECT_EQ(s.Run(kOpenAt12340 + "key p\nkey Enter\n"), 3);
    bool printed = std::filesystem::exists(s.HostDirectory() + "/LPT1.PRN");
    EXPECT_EQ(printed, c.prints);
    EXPECT_EQ(s.TraceHas(R"(alert 3 1 "Ravelton v2.7||Printer not ready!" "_Abort" -> 1)"), !c.prints);
    EXPECT_FALSE(std::filesystem::exists(s.HostDirectory() + "/LPT2.PRN"));  // the dump never goes to LPT2
}

// In the INT 17h status, bit 4 means selected and bit 7 not busy, so 10h is a selected but busy
// printer. With LPT1 at 00h a ready LPT2 is enough to let the dump go out, yet the bytes still go
// to LPT1.
INSTANTIATE_TEST_SUITE_P(Table, PrinterReadiness,
                         ::testing::Values(Readiness{"Ready", std::nullopt, false, false, true},
                                           Readiness{"SelectedButBusy", 0x10, false, false, false},
                                           Readiness{"NotSelectedLpt2Ready", 0x00, true, false, true},
                                           Readiness{"NotSelectedNoOtherPrinter", 0x00, false, false, false},
                                           Readiness{"SinkCannotBeWritten", std::nullopt, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrintDump, LinesFollowTheDotRule) {
    std::array<std::uint8_t, 16> bytes{0x00, 0x1F, 0x20, 0x41, 0x7E, 0x7F, 0x80, 0x9F,
                                       0xA0, 0xFF, 0x2E, 0x09, 0x0D, 0x0A, 0x1B, 0x61};
    std::string line = PrintedLine(bytes.data(), 0x1F0);
    EXPECT_EQ(line.size(), 74u);
    // Bytes below 20h and 7Fh to 9Fh become dots, while 20h to 7Eh and A0h upwards go out as they
    // are. The length of 74 leaves out the CR LF that the full dump adds.
    EXPECT_EQ(line, std::string("000001F0 00 1F 20 41 7E 7F 80 9F A0 FF 2E 09 0D 0A 1B 61  .. A~...\xA0\xFF.....a"));
}

}  // namespace
}  // namespace ravelton::testing
