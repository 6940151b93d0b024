// The options that say what the machine has: each value in, the machine out; a bad one is one
// clear line and exit code 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/devices/clock.h"
#include "platform/frontend/launcher/options.h"

namespace ravelton::platform {
namespace {

using State = ResidentConfig::State;

// Parses an empty argument list, so what is checked here is what every option falls back to.
// Versions are packed as hexadecimal digits: 0x0826 is mouse driver 8.26 and 0x0300 is XMS 3.00,
// while EMS fits one byte, 0x40 for 4.0.
TEST(MachineOptions, TheDefaultMachine) {
    OptionsOutcome outcome = ParseOptions({}, "/");
    // Must stop the test on failure, because the next line binds a reference into the optional.
    // That reference is good only as long as outcome lives.
    ASSERT_TRUE(outcome.options);
    const MachineConfig& m = outcome.options->machine;
    EXPECT_EQ(m.coprocessor, Coprocessor::I387);
    EXPECT_EQ(m.serialPorts, 2);
    EXPECT_EQ(m.bootDrive, 'C');
    EXPECT_EQ(m.mouseType, MouseType::Ps2);
    EXPECT_EQ(m.mouseButtons, 2);
    EXPECT_EQ(m.mouseVersion, 0x0826);
    EXPECT_EQ(m.xmsVersion, 0x0300);
    EXPECT_EQ(m.emsVersion, 0x40);
    EXPECT_FALSE(m.dosHigh);
    EXPECT_FALSE(m.dosInRom);
    // A resident program is absent until a --tsr names it, so a newly added one is covered here
    // without a new line.
    for (const ResidentConfig& r : m.residents) EXPECT_EQ(r.state, State::Absent);
}

// Each row pairs arguments with a check of just the fields they should change. Packing differs by
// field: --mouse-version 6.10 becomes 0x0610, digit for digit, but keyb=6.22 becomes 0x0616, the
// minor number 22 being stored in binary. DBLSPACE takes a plain number, 102 when none is given.
// KEYB without a version follows --dos, so 5.00 gives 0x0500. A clock fraction is filled up on the
// right: .25 is 250000 microseconds.
TEST(MachineOptions, ValuesReachTheMachine) {
    const struct {
        std::vector<std::string> arguments;
        std::function<void(const MachineConfig&)> check;
    } cases[] = {
        {{"--fpu", "none"}, [](const MachineConfig& m) { EXPECT_EQ(m.coprocessor, Coprocessor::None); }},
        {{"--fpu", "287"}, [](const MachineConfig& m) { EXPECT_EQ(m.coprocessor, Coprocessor::I287); }},
        {{"--com", "0"}, [](const MachineConfig& m) { EXPECT_EQ(m.serialPorts, 0); }},
        {{"--com", "4"}, [](const MachineConfig& m) { EXPECT_EQ(m.serialPorts, 4); }},
        {{"--dos", "5.00", "--dos-high", "--dos-rom"},
         [](const MachineConfig& m) {
             EXPECT_TRUE(m.dosHigh);
             EXPECT_TRUE(m.dosInRom);
             EXPECT_EQ(m.dosMajor, 5);
         }},
        {{"--boot-drive", "a"}, [](const MachineConfig& m) { EXPECT_EQ(m.bootDrive, 'A'); }},
        {{"--boot-drive", "C:"}, [](const MachineConfig& m) { EXPECT_EQ(m.bootDrive, 'C'); }},
        {{"--xms", "1024", "--xms-version", "2.00"},
         [](const MachineConfig& m) {
             EXPECT_EQ(m.xmsKilobytes, 1024u);
             // The digits on both sides of the dot go into a byte each: "2.00" is 0x02 and 0x00.
             EXPECT_EQ(m.xmsVersion, 0x0200);
         }},
        {{"--ems-version", "3.2"}, [](const MachineConfig& m) { EXPECT_EQ(m.emsVersion, 0x32); }},
        {{"--mouse-type", "serial", "--mouse-version", "6.10"},
         [](const MachineConfig& m) {
             EXPECT_EQ(m.mouseType, MouseType::Serial);
             EXPECT_EQ(m.mouseVersion, 0x0610);
         }},
        {{"--mouse-type", "hp"}, [](const MachineConfig& m) { EXPECT_EQ(m.mouseType, MouseType::Hp); }},
        {{"--tsr", "print", "--tsr", "share=notok", "--tsr", "doskey"},
         [](const MachineConfig& m) {
             // Repeated --tsr options add up instead of replacing one another. A bare name means
             // installed, and "=notok" selects the state that refuses installation.
             EXPECT_EQ(m.Tsr(Resident::Print).state, State::Installed);
             EXPECT_EQ(m.Tsr(Resident::Share).state, State::NotOkToInstall);
             EXPECT_EQ(m.Tsr(Resident::DosKey).state, State::Installed);
             // Not named in the row, so it shows that the other options leave the rest of the
             // table alone.
             EXPECT_EQ(m.Tsr(Resident::Append).state, State::Absent);
         }},
        {{"--tsr", "keyb=6.22"}, [](const MachineConfig& m) { EXPECT_EQ(m.Tsr(Resident::Keyb).version, 0x0616); }},
        {{"--dos", "5.00", "--tsr", "keyb"}, [](const MachineConfig& m) { EXPECT_EQ(m.Tsr(Resident::Keyb).version, 0x0500); }},
        {{"--tsr", "dblspace"}, [](const MachineConfig& m) { EXPECT_EQ(m.Tsr(Resident::DoubleSpace).version, 102); }},
        {{"--tsr", "dblspace=300"}, [](const MachineConfig& m) { EXPECT_EQ(m.Tsr(Resident::DoubleSpace).version, 300); }},
        // Leading zeros are decimal digits like any other, never an octal prefix.
        {{"--xms", "0100", "--ems", "010"},
         [](const MachineConfig& m) {
             // An octal reading would give 64 here and 8 below. The printer status in the next row
             // is the exception to decimal: its "010" is hexadecimal, 0x10.
             EXPECT_EQ(m.xmsKilobytes, 100u);
             EXPECT_EQ(m.emsKilobytes, 10u);
         }},
        {{"--lpt2-status", "010"}, [](const MachineConfig& m) { EXPECT_EQ(m.printers[1].fixedStatus, 0x10); }},
        // The clock to the second, or to a fraction of it (a recording made on the host's time).
        {{"--clock", "1995-07-08 10:20:30"},
         [](const MachineConfig& m) { EXPECT_EQ(ClockText(*m.clock), "1995-07-08 10:20:30.000000"); }},
        {{"--clock", "1995-07-08 10:20:30.25"}, [](const MachineConfig& m) { EXPECT_EQ(m.clock->microsecond, 250'000); }},
        {{"--clock", "2027-01-02 23:59:59.123456"},
         [](const MachineConfig& m) { EXPECT_EQ(ClockText(*m.clock), "2027-01-02 23:59:59.123456"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        OptionsOutcome outcome = ParseOptions(c.arguments, "/");
        EXPECT_TRUE(outcome.options) << outcome.message;
        // A refused row has already failed above; skipping its check avoids reading an empty
        // optional and lets the later rows run.
        if (outcome.options) c.check(outcome.options->machine);
    }
}

// Covers malformed values, values out of range, and good values that clash with another option. In
// a clash the message has to name the dependent option: DOS 3.30 with --dos-high is blamed on
// --dos-high, and DOS 5.00 with DBLSPACE on --tsr.
TEST(MachineOptions, BadValuesNameTheOption) {
    struct Case {
        std::vector<std::string> arguments;
        // Text the message must contain. Mostly the option's name, but a longer phrase where the
        // name alone would not tell one refusal from another, or where the escaping of the echoed
        // value is the point.
        std::string named;
    };
    // A vector and not an array, since the loops below append the combinations of option and bad
    // value before anything is parsed.
    std::vector<Case> cases = {
        {{"--fpu", "487"}, "--fpu"},
        {{"--com", "5"}, "--com"},
        {{"--dos", "3.30", "--dos-high"}, "--dos-high"},
        {{"--dos", "4.01", "--dos-rom"}, "--dos-rom"},
        {{"--xms", "0", "--dos-high"}, "--dos-high"},
        {{"--boot-drive", "Q"}, "--boot-drive"},
        {{"--boot-drive", "CC"}, "--boot-drive"},
        {{"--boot-drive", " C"}, "--boot-drive"},
        {{"--xms-version", "3"}, "--xms-version"},
        {{"--xms-version", "3.0"}, "--xms-version"},
        {{"--xms-version", " 3.00"}, "--xms-version"},
        {{"--ems-version", "4.00"}, "--ems-version"},
        {{"--ems-version", "+4.0"}, "--ems-version"},
        {{"--mouse-type", "trackball"}, "--mouse-type"},
        {{"--mouse-version", "8.2x"}, "--mouse-version"},
        {{"--mouse-version", "-8.26"}, "--mouse-version"},
        {{"--no-mouse", "--mouse-type", "bus"}, "--mouse-type"},
        {{"--com", "0", "--mouse-type", "serial"}, "--mouse-type"},
        {{"--tsr", "smartdrv"}, "--tsr"},
        {{"--tsr", "print", "--tsr", "print"}, "--tsr"},
        {{"--tsr", "print=yes"}, "--tsr"},
        {{"--tsr", "doskey=notok"}, "--tsr"},
        {{"--tsr", "keyb=622"}, "--tsr"},
        {{"--tsr", "keyb=+6.22"}, "--tsr"},
        {{"--tsr", "keyb="}, "--tsr"},
        {{"--tsr", "dblspace=65536"}, "--tsr"},
        {{"--tsr", "dblspace=+5"}, "--tsr"},
        {{"--tsr", "dblspace=0x10"}, "--tsr"},
        {{"--dos", "5.00", "--tsr", "dblspace"}, "--tsr"},
        {{"--lpt1", "|"}, "--lpt1"},
        {{"--drive", "D:=/", "--drive", "d:=/"}, "drive D: is given twice"},
        {{"--drive", "C:=/@0"}, "not a number from 1 to 1024, nor 'all'"},
        {{"--drive", "C:=/@1025"}, "not a number from 1 to 1024, nor 'all'"},
        {{"--clock", "1995-1-1 10:00:00"}, "--clock"},
        {{"--clock", " 1995-01-01 10:00:00"}, "--clock"},
        {{"--clock", "1995-01-01  10:00:00"}, "--clock"},
        {{"--clock", "1995-+1-01 10:00:00"}, "--clock"},
        {{"--clock", "1995-01-01 10:00:00 "}, "--clock"},
        {{"--clock", "1995-02-29 10:00:00"}, "--clock"},
        {{"--clock", "1995-01-01 10:00:00."}, "--clock"},
        {{"--clock", "1995-01-01 10:00:00.1234567"}, "--clock"},
        {{"--clock", "1995-01-01 10:00:00.12a"}, "--clock"},
        {{"--clock", "1995-01-01 10:00:00,5"}, "--clock"},
        {{"--clock", "1995-01-01 10:00:00.-5"}, "--clock"},
        // What the message echoes is made printable: it stays one line and cannot drive the terminal.
        {{"--dos", "6\n22"}, "'6\\x0A22'"},
        {{"--video", "\x1B[31mred"}, "\\x1B[31mred"},
        // A path stays as the user wrote it where it is UTF-8; its other bytes are escaped.
        {{"--drive", "C:=/no/such/\xC3\xA9"}, "'/no/such/\xC3\xA9'"},
        {{"--drive", "C:=/no/such/\xE9"}, "'/no/such/\\xE9'"},
    };
    // Numbers are plain decimal digits; a status byte plain hexadecimal ones; a version its own
    // digits and dot.
    for (const char* option : {"--scale", "--mouse", "--com", "--ems", "--xms"})
        for (const char* value : {"0x10", " 12", "12 ", "+5", "-0", "1e3", "1.0"}) cases.push_back({{option, value}, option});
    // "100" is valid hexadecimal but has a digit too many for one byte, and "G0" has a digit
    // outside the base.
    for (const char* value : {"0x10", " 10", "10 ", "+10", "-0", "100", "G0"})
        cases.push_back({{"--lpt1-status", value}, "--lpt1-status"});
    // "6.2" and "6.222" pin the minor number to exactly two digits. "1.00" and "10.00" are well
    // formed and are refused for their major number.
    for (const char* value : {"6", "6.2", "6.222", " 6.22", "6.22 ", "+6.22", "-6.22", "6.+2", "6. 2", "1.00", "10.00"})
        cases.push_back({{"--dos", value}, "--dos"});
    // An empty value is refused like any bad one, never taken for the default.
    for (const char* option :
         {"--script",        "--trace",       "--final-shot",  "--scale",      "--video", "--mouse", "--mouse-type",
          "--mouse-version", "--dos",         "--boot-drive",  "--fpu",        "--com",   "--ems",   "--ems-version",
          "--xms",           "--xms-version", "--tsr",         "--drive",      "--clock", "--lpt1",  "--lpt2",
          "--lpt3",          "--lpt1-status", "--lpt2-status", "--lpt3-status"})
        cases.push_back({{option, ""}, std::string(option) + ": the value is empty"});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        OptionsOutcome outcome = ParseOptions(c.arguments, "/");
        // Both halves of a refusal are checked: no options to run with, and the exit code for bad
        // usage. A parser that reported an error yet still filled in the options would fail here.
        EXPECT_FALSE(outcome.options);
        EXPECT_EQ(outcome.exitCode, 2);
        // A substring search, so the wording around the named part can change without touching the
        // rows.
        EXPECT_NE(outcome.message.find(c.named), std::string::npos) << outcome.message;
        // Control characters and DEL fail, so an echoed newline would be caught as well as an
        // escape sequence. The cast matters where char is signed: the UTF-8 bytes C3 A9 of a path
        // would be negative, compare below 0x20 and be rejected, although they are meant to pass
        // through unchanged.
        EXPECT_TRUE(std::all_of(outcome.message.begin(), outcome.message.end(), [](char ch) {
            return static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F;
        })) << outcome.message;
    }
}

}  // namespace
}  // namespace ravelton::platform
