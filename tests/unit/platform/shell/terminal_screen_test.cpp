// The shell's terminal: what BIOS keys send, and how the host's output lands in the text screen.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/shell/shell_environment.h"
#include "platform/shell/terminal_screen.h"
#include "platform/shell/typed_line.h"

namespace ravelton::platform {
namespace {

// The bits sit where the BIOS keyboard flags byte has them; 0x02 is the left Shift key.
constexpr std::uint8_t kShift = 0x02, kCtrl = 0x04, kAlt = 0x08;

TEST(TerminalScreen, BiosKeysSendWhatATerminalSends) {
    struct Case {
        // A BIOS key word: the scan code in the high byte, the character in the low byte. 0x1E61
        // is scan code 1Eh with 'a'; keys without a character have 0 or E0h in the low byte.
        std::uint16_t keyWord;
        std::uint8_t flags;
        std::string sent;
    };
    // The character alone does not settle what is sent. Backspace (0E08h) and Ctrl+H (2308h) both
    // carry 08h, and the scan code decides between 7Fh and 08h. With Alt the low byte is 0, so the
    // letter has to come from the scan code: 2D00h sends ESC and x. Two strings are split in the
    // source because a hex escape takes in any hex digit after it, so the 1 or b would join the
    // ESC. The last row is a code page 437 character that goes out as UTF-8.
    const Case cases[] = {
        {0x1E61, 0, "a"},
        {0x1C0D, 0, "\r"},
        {0x0E08, 0, "\x7f"},
        {0x2308, kCtrl, "\x08"},
        {0x2E03, kCtrl, "\x03"},
        {0x011B, 0, "\x1b"},
        {0x0F09, 0, "\t"},
        {0x0F00, kShift, "\x1b[Z"},
        {0x4800, 0, "\x1b[A"},
        {0x48E0, 0, "\x1b[A"},
        {0x4B00, 0, "\x1b[D"},
        {0x5300, 0, "\x1b[3~"},
        {0x4700, 0, "\x1b[H"},
        {0x4900, 0, "\x1b[5~"},
        {0x3B00, 0, "\x1bOP"},
        {0x4400, 0, "\x1b[21~"},
        {0x8600, 0, "\x1b[24~"},
        {0x2D00, kAlt, "\x1bx"},
        {0x7800, kAlt,
         "\x1b"
         "1"},
        {0x3000, kAlt,
         "\x1b"
         "b"},
        {0x0082, 0, "\xc3\xa9"},
    };
    // A new terminal for each row, so no mode or unread reply carries over from the row before.
    for (const Case& c : cases) {
        TerminalScreen terminal;
        terminal.Key(c.keyWord, c.flags);
        EXPECT_EQ(terminal.TakeReply(), c.sent) << std::hex << c.keyWord;
    }
}

TEST(TerminalScreen, OutputBecomesCodePage437CellsInVgaColours) {
    TerminalScreen terminal;
    // Red on blue, then bold (bright) default, reverse, a box line, a 256-colour white and an RGB yellow.
    terminal.Feed("\x1b[31;44mR\x1b[0;1mB\x1b[0;7mV\x1b[0m\xe2\x94\x80\xc3\xa9\x1b[38;5;231mX\x1b[38;2;250;250;90mG\r\nnext");
    // Columns count characters, not bytes: the box line takes three bytes in the output and fills
    // one cell.
    auto cell = [&](int column) { return terminal.At(0, column); };
    EXPECT_EQ(cell(0).character, 'R');
    // The background is the high four bits, the foreground the low four: 1 * 16 + 4 = 0x14. ANSI
    // numbers red 1 and blue 4, VGA the other way round, so the colours must be mapped, not
    // copied.
    EXPECT_EQ(cell(0).attribute, 0x14);  // red (4) on blue (1)
    EXPECT_EQ(cell(1).attribute, 0x0F);  // bright white on black
    EXPECT_EQ(cell(2).attribute, 0x70);  // reversed: black on light grey
    EXPECT_EQ(cell(3).character, 0xC4);  // the box line
    EXPECT_EQ(cell(3).attribute, 0x07);
    EXPECT_EQ(cell(4).character, 0x82);         // e acute
    // The mask leaves the foreground, the part that the 256-colour and RGB sequences set.
    EXPECT_EQ(cell(5).attribute & 0x0F, 0x0F);  // the nearest VGA colour: white
    EXPECT_EQ(cell(6).attribute & 0x0F, 0x0E);  // yellow
    EXPECT_EQ(terminal.At(1, 0).character, 'n');
    EXPECT_EQ(terminal.CursorAt().row, 1);
    // The four letters of "next" fill columns 0 to 3, so the cursor waits in column 4.
    EXPECT_EQ(terminal.CursorAt().column, 4);
    terminal.Feed("\x1b[?25l\x07");
    EXPECT_FALSE(terminal.CursorAt().visible);
    EXPECT_EQ(terminal.TakeBells(), 1);
}

TEST(TerminalScreen, StartsFromTheTextScreenAsItStands) {
    std::vector<TerminalScreen::Cell> cells(TerminalScreen::kRows * TerminalScreen::kColumns);
    // Cells lie row by row, 80 to a row, so this is row 23, column 0.
    cells[23 * 80] = {'E', 0x0F};
    cells[23 * 80 + 1] = {0xDB, 0x1E};  // a full block, yellow on blue
    TerminalScreen terminal;
    terminal.Seed(cells, 24, 0);
    EXPECT_EQ(terminal.At(23, 0).character, 'E');
    EXPECT_EQ(terminal.At(23, 0).attribute, 0x0F);
    EXPECT_EQ(terminal.At(23, 1).character, 0xDB);
    EXPECT_EQ(terminal.At(23, 1).attribute, 0x1E);
    EXPECT_EQ(terminal.CursorAt().row, 24);
    // Output goes on at the seeded cursor, row 24, and leaves the seeded rows above as they were.
    terminal.Feed("$ ");
    EXPECT_EQ(terminal.At(24, 0).character, '$');
}

// The line is worked out from the keys alone. Case and surrounding spaces do not matter for
// IsExit, while IsLowerCaseExit wants the whole word in lower case; an argument, or a cursor key
// within the line, makes both false.
TEST(TypedLine, KnowsAnExitOnlyWhenTheLineIsKnown) {
    struct Case {
        std::vector<std::uint16_t> keys;
        bool exit, lowerCase;
    };
    // These key words have scan code 0, so TypedLine must take plain characters from the low byte.
    auto typed = [](const std::string& text) {
        std::vector<std::uint16_t> keys;
        for (char c : text) keys.push_back(static_cast<std::uint8_t>(c));
        return keys;
    };
    auto join = [](std::vector<std::uint16_t> a, const std::vector<std::uint16_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {typed("EXIT"), true, false},
        {typed(" exit "), true, true},
        {typed("ExiT"), true, false},
        {join(typed("EXITX"), {0x0E08}), true, false},                    // Backspace took the X back
        {join(typed("ls"), join({0x1615}, typed("EXIT"))), true, false},  // Ctrl+U emptied the line
        {join(typed("EXI"), join({0x4B00}, typed("T"))), false, false},   // edited: no telling
        {typed("EXIT 2"), false, false},
        {join(join(typed("EXIT"), {0x1C0D}), typed("ls")), false, false},  // a new line after Enter
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i + 1));
        TypedLine line;
        for (std::uint16_t key : cases[i].keys) line.Key(key);
        EXPECT_EQ(line.IsExit(), cases[i].exit);
        EXPECT_EQ(line.IsLowerCaseExit(), cases[i].lowerCase);
    }
}

// COMSPEC and MYVAR pass, the latter turned from code page 437 into UTF-8. Names that would steer
// the shell or the programs it starts (ENV, BASH_ENV, PS1, LD_PRELOAD) are dropped, as are the DOS
// PATH, PROMPT and TERM, the lower-case name, and the entries without a name or an equals sign.
TEST(ShellEnvironment, PassesDosVariablesAsDataAndAddsWhatTheHostNeeds) {
    std::vector<std::string> dos = {"COMSPEC=C:\\COMMAND.COM",
                                    "PATH=C:\\DOS;C:\\",
                                    "MYVAR=caf\x82",
                                    "ENV=/tmp/run.sh",
                                    "BASH_ENV=/tmp/run.sh",
                                    "PS1=$(run)",
                                    "PROMPT=$P$G",
                                    "LD_PRELOAD=/tmp/x.so",
                                    "lower=1",
                                    "NOVALUE",
                                    "=empty",
                                    "TERM=ansi"};
    // Stands in for the host's environment. It knows just HOME and LANG, so the PATH expected
    // below cannot come from it.
    auto host = [](const char* name) -> const char* {
        std::string n = name;
        if (n == "HOME") return "/home/user";
        if (n == "LANG") return "C.UTF-8";
        return nullptr;
    };
    auto env = ShellEnvironment(dos, "/bin/sh", host);
    const std::vector<std::string> expected = {"COMSPEC=C:\\COMMAND.COM",
                                               "MYVAR=caf\xc3\xa9",
                                               "HOME=/home/user",
                                               "PATH=/usr/local/bin:/usr/bin:/bin",
                                               "LANG=C.UTF-8",
                                               "SHELL=/bin/sh",
                                               "TERM=xterm",
                                               "COLUMNS=80",
                                               "LINES=25"};
    // The comparison covers the order too: DOS variables first, then those added for the host.
    EXPECT_EQ(env, expected);
}

}  // namespace
}  // namespace ravelton::platform
