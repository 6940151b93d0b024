// The options that say what the machine has: each value in, the machine out; a bad one is one
// clear line and exit code 2.
#include <gtest/gtest.h>

#include <functional>

#include "platform/frontend/launcher/options.h"

namespace ravelton::platform {
namespace {

using State = ResidentConfig::State;

TEST(MachineOptions, TheDefaultMachine) {
    OptionsOutcome outcome = ParseOptions({}, "/");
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
    for (const ResidentConfig& r : m.residents) EXPECT_EQ(r.state, State::Absent);
}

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
         [](const MachineConfig& m) { EXPECT_TRUE(m.dosHigh && m.dosInRom && m.dosMajor == 5); }},
        {{"--boot-drive", "a"}, [](const MachineConfig& m) { EXPECT_EQ(m.bootDrive, 'A'); }},
        {{"--boot-drive", "C:"}, [](const MachineConfig& m) { EXPECT_EQ(m.bootDrive, 'C'); }},
        {{"--xms", "1024", "--xms-version", "2.00"},
         [](const MachineConfig& m) { EXPECT_EQ(m.xmsKilobytes, 1024u); EXPECT_EQ(m.xmsVersion, 0x0200); }},
        {{"--ems-version", "3.2"}, [](const MachineConfig& m) { EXPECT_EQ(m.emsVersion, 0x32); }},
        {{"--mouse-type", "serial", "--mouse-version", "6.10"},
         [](const MachineConfig& m) { EXPECT_EQ(m.mouseType, MouseType::Serial); EXPECT_EQ(m.mouseVersion, 0x0610); }},
        {{"--mouse-type", "hp"}, [](const MachineConfig& m) { EXPECT_EQ(m.mouseType, MouseType::Hp); }},
        {{"--tsr", "print", "--tsr", "share=notok", "--tsr", "doskey"},
         [](const MachineConfig& m) {
             EXPECT_EQ(m.Tsr(Resident::Print).state, State::Installed);
             EXPECT_EQ(m.Tsr(Resident::Share).state, State::NotOkToInstall);
             EXPECT_EQ(m.Tsr(Resident::DosKey).state, State::Installed);
             EXPECT_EQ(m.Tsr(Resident::Append).state, State::Absent);
         }},
        {{"--tsr", "keyb=6.22"}, [](const MachineConfig& m) { EXPECT_EQ(m.Tsr(Resident::Keyb).version, 0x0616); }},
        {{"--dos", "5.00", "--tsr", "keyb"}, [](const MachineConfig& m) { EXPECT_EQ(m.Tsr(Resident::Keyb).version, 0x0500); }},
        {{"--tsr", "dblspace"}, [](const MachineConfig& m) { EXPECT_EQ(m.Tsr(Resident::DoubleSpace).version, 102); }},
        {{"--tsr", "dblspace=300"}, [](const MachineConfig& m) { EXPECT_EQ(m.Tsr(Resident::DoubleSpace).version, 300); }},
    };
    for (const auto& c : cases) {
        OptionsOutcome outcome = ParseOptions(c.arguments, "/");
        ASSERT_TRUE(outcome.options) << ::testing::PrintToString(c.arguments) << ": " << outcome.message;
        c.check(outcome.options->machine);
    }
}

TEST(MachineOptions, BadValuesNameTheOption) {
    const struct {
        std::vector<std::string> arguments;
        const char* named;
    } cases[] = {
        {{"--fpu", "487"}, "--fpu"},
        {{"--com", "5"}, "--com"},
        {{"--dos", "3.30", "--dos-high"}, "--dos-high"},
        {{"--dos", "4.01", "--dos-rom"}, "--dos-rom"},
        {{"--xms", "0", "--dos-high"}, "--dos-high"},
        {{"--boot-drive", "Q"}, "--boot-drive"},
        {{"--boot-drive", "CC"}, "--boot-drive"},
        {{"--xms-version", "3"}, "--xms-version"},
        {{"--xms-version", "3.0"}, "--xms-version"},
        {{"--ems-version", "4.00"}, "--ems-version"},
        {{"--mouse-type", "trackball"}, "--mouse-type"},
        {{"--mouse-version", "8.2x"}, "--mouse-version"},
        {{"--no-mouse", "--mouse-type", "bus"}, "--mouse-type"},
        {{"--com", "0", "--mouse-type", "serial"}, "--mouse-type"},
        {{"--tsr", "smartdrv"}, "--tsr"},
        {{"--tsr", "print", "--tsr", "print"}, "--tsr"},
        {{"--tsr", "print=yes"}, "--tsr"},
        {{"--tsr", "doskey=notok"}, "--tsr"},
        {{"--tsr", "keyb=622"}, "--tsr"},
        {{"--tsr", "keyb="}, "--tsr"},
        {{"--tsr", "dblspace=65536"}, "--tsr"},
        {{"--dos", "5.00", "--tsr", "dblspace"}, "--tsr"},
    };
    for (const auto& c : cases) {
        OptionsOutcome outcome = ParseOptions(c.arguments, "/");
        EXPECT_FALSE(outcome.options) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2) << ::testing::PrintToString(c.arguments);
        EXPECT_NE(outcome.message.find(c.named), std::string::npos) << outcome.message;
        EXPECT_EQ(outcome.message.find('\n'), std::string::npos) << outcome.message;
    }
}

}  // namespace
}  // namespace ravelton::platform
