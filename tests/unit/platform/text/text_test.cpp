// Code page 437 and UTF-8: every well-formed character read, every malformed one refused, and
// the code page's table the same both ways.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/text/cp437.h"
#include "platform/text/cp437_table.h"
#include "platform/text/printable.h"
#include "platform/text/utf8.h"

namespace ravelton::platform {
namespace {

TEST(Utf8, ReadsEveryFormOfEachLengthAtItsBounds) {
    const struct {
        const char* bytes;
        char32_t point;
        std::size_t length;
    } cases[] = {
        {"\x7F", 0x7F, 1},
        {"A\xC3\xA9", 'A', 1},  // only the first character
        {"\xC2\x80", 0x80, 2},
        {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},
        {"\xED\x9F\xBF", 0xD7FF, 3},
        {"\xEE\x80\x80", 0xE000, 3},
        {"\xEF\xBF\xBF", 0xFFFF, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ReadUtf8(c.bytes), (Utf8Character{c.point, c.length}));
    }
    EXPECT_EQ(ReadUtf8(std::string_view("\0", 1)), (Utf8Character{0, 1}));
}

TEST(Utf8, RefusesEveryMalformedKind) {
    const struct {
        const char* kind;
        const char* bytes;
    } cases[] = {
        {"no text", ""},
        {"continuation byte", "\x80"},
        {"continuation byte", "\xBF"},
        {"overlong of two", "\xC0\x80"},
        {"overlong of two", "\xC1\xBF"},
        {"overlong of three", "\xE0\x80\x80"},
        {"overlong of three", "\xE0\x9F\xBF"},
        {"overlong of four", "\xF0\x80\x80\x80"},
        {"overlong of four", "\xF0\x8F\xBF\xBF"},
        {"surrogate", "\xED\xA0\x80"},
        {"surrogate", "\xED\xBF\xBF"},
        {"above 10FFFF", "\xF4\x90\x80\x80"},
        {"above 10FFFF", "\xF5\x80\x80\x80"},
        {"no lead", "\xF8\x88\x80\x80\x80"},
        {"no lead", "\xFF"},
        {"cut", "\xC2"},
        {"cut", "\xE0\xA0"},
        {"cut", "\xF0\x90\x80"},
        {"broken", "\xC2\x41"},
        {"broken", "\xE2\x28\xA1"},
        {"broken", "\xF0\x90\x28\xBC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(ReadUtf8(c.bytes), std::nullopt) << c.bytes;
    }
}

TEST(Utf8, WritesEveryCodePointAsItIsReadBack) {
    for (char32_t point = 0; point <= 0x10FFFF; ++point) {
        if (point == 0xD800) point = 0xE000;
        const std::string bytes = Utf8(point);
        const std::size_t length = point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
        ASSERT_EQ(ReadUtf8(bytes), (Utf8Character{point, length})) << std::hex << static_cast<std::uint32_t>(point);
        ASSERT_EQ(bytes.size(), length) << std::hex << static_cast<std::uint32_t>(point);
    }
    // What is no character is written as the replacement character.
    for (char32_t point : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}})
        EXPECT_EQ(Utf8(point), "\xEF\xBF\xBD") << std::hex << static_cast<std::uint32_t>(point);
}

TEST(Cp437, EveryByteGoesToItsCharacterAndBack) {
    for (int b = 0; b < 0x100; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        SCOPED_TRACE(b);
        EXPECT_EQ(Cp437Byte(kCp437ToUnicode[byte]), byte);
        EXPECT_EQ(Cp437Character(byte), b == 0 ? U' ' : kCp437ToUnicode[byte]);
        const std::string text(1, static_cast<char>(byte));
        const std::string utf8 = Utf8FromCp437(text);
        if (b < 0x80) {
            EXPECT_EQ(utf8, text);
        } else {
            EXPECT_EQ(ReadUtf8(utf8), (Utf8Character{kCp437ToUnicode[byte], utf8.size()}));
        }
        const bool typed = (b >= 0x20 && b < 0x7F) || b >= 0x80;
        EXPECT_EQ(Cp437FromUtf8(Utf8(kCp437ToUnicode[byte])),
                  typed ? std::vector<std::uint8_t>{byte} : std::vector<std::uint8_t>{});
    }
    EXPECT_EQ(Cp437Byte(0x20AC), std::nullopt);  // the euro sign came after the code page
}

TEST(Cp437, TakesFromUtf8OnlyWhatAKeyboardCanType) {
    const struct {
        const char* utf8;
        std::vector<std::uint8_t> bytes;
        bool all;
    } cases[] = {
        {"", {}, true},
        {"az~ \xC3\xA9\xC2\xA0\xE2\x96\x88", {'a', 'z', '~', ' ', 0x82, 0xFF, 0xDB}, true},
        // Control codes, and the graphic forms that would arrive as control codes.
        {"a\tb\x7F"
         "c",
         {'a', 'b', 'c'},
         false},
        {"\xE2\x98\xBA\xE2\x8C\x82!", {'!'}, false},
        // Characters the code page lacks.
        {"\xE2\x82\xAC"
         "5\xF0\x9F\x98\x80",
         {'5'},
         false},
        // Bytes that are not UTF-8 are passed over one by one; an overlong 'A' or 'Ç' is not one.
        {"\xC1\x81\xE0\x83\x87x\xE9y\xC3", {'x', 'y'}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Cp437FromUtf8(c.utf8), c.bytes);
        EXPECT_EQ(AllInCp437(c.utf8), c.all);
    }
}

TEST(Printable, EscapesWhatCouldBreakALineOrDriveTheTerminal) {
    const struct {
        const char* text;
        const char* printable;
        const char* terminalText;
    } cases[] = {
        {"plain ~text~", "plain ~text~", "plain ~text~"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\\xC3\\xA9 \\xF0\\x9F\\x98\\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        // Control characters of both ranges, every byte of them.
        {"a\nb\x1B[2J\x7F", "a\\x0Ab\\x1B[2J\\x7F", "a\\x0Ab\\x1B[2J\\x7F"},
        {"\xC2\x9B"
         "1m",
         "\\xC2\\x9B1m", "\\xC2\\x9B1m"},
        // What turns the direction of the line, or ends it.
        {"x\xE2\x80\xAEy\xE2\x81\xA6z\xE2\x80\xA8", "x\\xE2\\x80\\xAEy\\xE2\\x81\\xA6z\\xE2\\x80\\xA8",
         "x\\xE2\\x80\\xAEy\\xE2\\x81\\xA6z\\xE2\\x80\\xA8"},
        // Bytes that are not UTF-8, one by one, and the text after them kept.
        {"l\xE9gacy \xC0\xAF \xED\xA0\x80 \xE2\x82", "l\\xE9gacy \\xC0\\xAF \\xED\\xA0\\x80 \\xE2\\x82",
         "l\\xE9gacy \\xC0\\xAF \\xED\\xA0\\x80 \\xE2\\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printable);
        EXPECT_EQ(Printable(c.text), c.printable);
        EXPECT_EQ(TerminalText(c.text), c.terminalText);
    }
}

}  // namespace
}  // namespace ravelton::platform
