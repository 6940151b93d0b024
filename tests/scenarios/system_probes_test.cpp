// The system probes on machines built in code: what each answers, present, absent and odd.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "sysinfo/machine_rows.h"
#include "sysinfo/probes.h"
#include "sysinfo/resident_probes.h"
#include "sysinfo/system_texts.h"
#include "tests/fixtures/scenario.h"

namespace ravelton::testing {
namespace {

using platform::MachineConfig;
using platform::Resident;
using State = platform::ResidentConfig::State;

// Runs one probe on the machine the configuration describes and returns its text.
std::string ProbeText(const std::function<void(MachineConfig&)>& configure, const std::function<std::string(Program&)>& probe) {
    // Each call builds its own machine, so no case can see what another one set. The configuration
    // has to be changed before Run starts the program on it; a null configure leaves the default
    // machine as it is.
    Scenario s;
    if (configure) configure(s.config);
    // Filled by the callback during Run. It stays empty if the callback is not reached, which then
    // shows as a mismatch with the expected text.
    std::string text;
    EXPECT_EQ(s.Run("", [&](Program& p) { text = probe(p); }), 0);
    return text;
}

// One row of the table: a machine, the probe to run on it and the text it must give. A null
// configure means the default machine.
struct ProbeCase {
    const char* name;
    std::function<void(MachineConfig&)> configure;
    std::function<std::string(Program&)> probe;
    std::string expected;
};

// The returned function runs after this one has ended, so it captures both numbers by value.
std::function<void(MachineConfig&)> Dos(int major, int minor) {
    return [=](MachineConfig& m) { m.dosMajor = major, m.dosMinor = minor; };
}

// The version is probed first, then the location is read from the program's probe results. An
// empty location adds no trailing space: DOS 4.0 gives just "4.0".
std::string DosRow(Program& p) {
    std::string version = ProbeDosVersion(p);
    std::string location = DosLocationText(p.Probes());
    return location.empty() ? version : version + " " + location;
}
// The DOS version text decides between the two negative answers: with nothing loaded 6.22 gives
// "not used", while 5.0 gives "n/a".
std::string DoubleSpaceRow(Program& p) { return ProbeDoubleSpace(p, ProbeDosVersion(p)); }
// The EMS version byte holds one digit in each half, so 32h reads as "v3.2". The 32768K of that
// case are 2048 pages of 16K.
std::string EmsRow(Program& p) { return EmsText(ProbeEms(p), p.Probes()); }
// Both figures in the row follow the free memory: with 2048K of the 15360K in use it shows 13312K
// twice. With all of it in use the text says so, which differs from the "n/a" of a machine without
// XMS.
std::string XmsRow(Program& p) { return XmsText(ProbeXms(p), p.Probes()); }

class Probes : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(Probes, GiveTheTextOfTheMachine) {
    const ProbeCase& c = GetParam();
    EXPECT_EQ(ProbeText(c.configure, c.probe), c.expected);
}

const ProbeCase kProbeCases[] = {
    // DOS 5 on answers the true-version call; older ones only the plain version call.
    {"Dos622", nullptr, DosRow, "6.22 (running from RAM in conventional memory)"},
    {"Dos500MinorNotPadded", Dos(5, 0), DosRow, "5.0 (running from RAM in conventional memory)"},
    {"Dos710", Dos(7, 10), DosRow, "7.10 (running from RAM in conventional memory)"},
    {"Dos400HasNoTrueVersion", Dos(4, 0), DosRow, "4.0"},
    {"Dos330HasNoTrueVersion", Dos(3, 30), DosRow, "3.30"},
    {"DosHigh", [](MachineConfig& m) { m.dosHigh = true; }, DosRow, "6.22 (running from RAM in HMA)"},
    {"DosInRom", [](MachineConfig& m) { m.dosInRom = true; }, DosRow, "6.22 (running from ROM in conventional memory)"},

    {"DoubleSpaceNotLoaded", nullptr, DoubleSpaceRow, "not used"},
    {"DoubleSpaceLoaded",
     [](MachineConfig& m) {
         // Sets state and version together. This version is a plain decimal number, so 102 gives
         // "v102", unlike Keyb's, which is packed in two bytes.
         m.Tsr(Resident::DoubleSpace) = {State::Installed, 102};
     },
     DoubleSpaceRow, "v102"},
    {"DoubleSpaceUnderDos710",
     [](MachineConfig& m) {
         m.dosMajor = 7, m.dosMinor = 10, m.Tsr(Resident::DoubleSpace) = {State::Installed, 300};
     },
     DoubleSpaceRow, "v300"},
    {"DoubleSpaceBeforeDos6", Dos(5, 0), DoubleSpaceRow, "n/a"},
    {"DoubleSpaceUnderDos330", Dos(3, 30), DoubleSpaceRow, "n/a"},

    {"BootDriveC", nullptr, BootDriveText, "C"},
    {"BootDriveA", [](MachineConfig& m) { m.bootDrive = 'A'; }, BootDriveText, "A"},
    {"BootDriveDos400", Dos(4, 0), BootDriveText, "C"},
    {"BootDriveDos330Unknown", Dos(3, 30), BootDriveText, "n/a"},

    {"Ems40", nullptr, EmsRow, "v4.0  [4096K  (unused: 4096K)]"},
    {"Ems32With2048Pages", [](MachineConfig& m) { m.emsKilobytes = 32768, m.emsVersion = 0x32; }, EmsRow,
     "v3.2  [32768K  (unused: 32768K)]"},
    {"NoEms", [](MachineConfig& m) { m.emsKilobytes = 0; }, EmsRow, "n/a"},

    {"Xms300", nullptr, XmsRow, "v3.00 [15360K  (unused: 15360K)]"},
    {"Xms200PartlyUsed", [](MachineConfig& m) { m.xmsVersion = 0x0200, m.xmsInUseKilobytes = 2048; }, XmsRow,
     "v2.00 [13312K  (unused: 13312K)]"},
    {"XmsWithoutFreeMemory", [](MachineConfig& m) { m.xmsInUseKilobytes = m.xmsKilobytes; }, XmsRow,
     "All extended memory allocated"},
    {"NoXms", [](MachineConfig& m) { m.xmsKilobytes = 0; }, XmsRow, "n/a"},

    {"MouseBus", [](MachineConfig& m) { m.mouseType = platform::MouseType::Bus; }, MouseRowText,
     "bus [v8.26], IRQ:5 w/2 buttons"},
    {"MouseSerial", [](MachineConfig& m) { m.mouseType = platform::MouseType::Serial; }, MouseRowText,
     "serial [v8.26], IRQ:4 w/2 buttons"},
    {"MouseInPort", [](MachineConfig& m) { m.mouseType = platform::MouseType::InPort; }, MouseRowText,
     "InPort [v8.26], IRQ:2 w/2 buttons"},
    {"MousePs2", nullptr, MouseRowText, "PS/2 [v8.26], IRQ:PS/2 system w/2 buttons"},
    {"MouseHp", [](MachineConfig& m) { m.mouseType = platform::MouseType::Hp; }, MouseRowText, "HP [v8.26], IRQ:3 w/2 buttons"},
    {"MouseVersionAndButtons", [](MachineConfig& m) { m.mouseVersion = 0x0610, m.mouseButtons = 3; }, MouseRowText,
     "PS/2 [v6.10], IRQ:PS/2 system w/3 buttons"},
    {"NoMouse", [](MachineConfig& m) { m.mouseButtons = 0; }, MouseRowText, "n/a"},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Probes, ::testing::ValuesIn(kProbeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The eleven rows of resident extensions, run in the screen's order.
std::vector<std::string> ResidentRows(Program& p) {
    auto installed = [](bool yes) { return std::string(yes ? "installed" : "not installed"); };
    // A braced list is evaluated from left to right, so the probes run in the order written. Rows
    // 0 to 6 tell "OK to install" from "not OK to install"; rows 7 to 10 have only "not installed"
    // for absence. Keyb is row 8, which a test below picks by that index.
    return {MultiplexCheck(p, 0x01),     MultiplexCheck(p, 0x06),   MultiplexCheck(p, 0x08),
            MultiplexCheck(p, 0x10),     MultiplexCheck(p, 0x11),   ProbeCdrom(p),
            MultiplexCheck(p, 0x1A),     installed(ProbeDosKey(p)), ProbeKeyb(p),
            installed(ProbeGraftabl(p)), installed(ProbeAppend(p))};
}

std::vector<std::string> ResidentRowsOf(const std::function<void(MachineConfig&)>& configure) {
    Scenario s;
    if (configure) configure(s.config);
    std::vector<std::string> rows;
    EXPECT_EQ(s.Run("", [&](Program& p) { rows = ResidentRows(p); }), 0);
    return rows;
}

// Keyb needs a version as well as a state, because a zero high byte counts as not installed. The
// high byte is the major number and the low byte the minor: 06h is 6 and 16h is 22.
void LoadAll(MachineConfig& m, State state) {
    for (auto& resident : m.residents) resident.state = state;
    m.Tsr(Resident::Keyb).version = 0x0616;  // 6.22
}

TEST(ResidentProbes, NothingResident) {
    std::vector<std::string> expected(7, "OK to install");
    expected.insert(expected.end(), 4, "not installed");
    EXPECT_EQ(ResidentRowsOf(nullptr), expected);
}

TEST(ResidentProbes, EveryExtensionLoaded) {
    // Eight rows come before Keyb's version and two after it, eleven in all.
    std::vector<std::string> expected(8, "installed");
    expected.push_back("v6.22");
    expected.insert(expected.end(), 2, "installed");
    EXPECT_EQ(ResidentRowsOf([](MachineConfig& m) { LoadAll(m, State::Installed); }), expected);
}

TEST(ResidentProbes, NotOkToInstall) {
    auto rows = ResidentRowsOf([](MachineConfig& m) {
        // Only these seven are changed. The other four keep their default state, so their rows
        // still read "not installed".
        for (Resident r : {Resident::Print, Resident::Assign, Resident::Driver, Resident::Share, Resident::Network,
                           Resident::Cdrom, Resident::Ansi})
            m.Tsr(r).state = State::NotOkToInstall;
    });
    std::vector<std::string> expected(7, "not OK to install");
    expected.insert(expected.end(), 4, "not installed");
    EXPECT_EQ(rows, expected);
}

TEST(ResidentProbes, KeybVersionAndKeybWithBhZero) {
    auto keyb = [](std::uint16_t version) {
        // The row is copied out as the lambda's return value before the temporary vector is
        // destroyed.
        return ResidentRowsOf([=](MachineConfig& m) { m.Tsr(Resident::Keyb) = {State::Installed, version}; })[8];
    };
    EXPECT_EQ(keyb(0x0616), "v6.22");
    // The minor number is not padded: 0500h gives "v5.0", not "v5.00".
    EXPECT_EQ(keyb(0x0500), "v5.0");
    EXPECT_EQ(keyb(0x0016), "not installed");  // AL came back FFh, but BH = 0
}

}  // namespace
}  // namespace ravelton::testing
