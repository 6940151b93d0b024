// The services' register answers, with the hardware or driver present and absent.
#include <gtest/gtest.h>

#include <functional>

#include "platform/frontend/headless/headless_frontend.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "tests/support/built_machine.h"

namespace ravelton::platform {
namespace {

// Checks what the emulated BIOS, DOS and driver services leave in the registers. Each table row
// may change a default configuration, then one interrupt is issued with the row's registers and
// the row's check reads the same register block back. The separate tests below the table cover
// what takes several calls or a look at memory: the XMS entry point, the keyboard buffer, the EMS
// device name and the tick counter. Every test builds its own machine, so no state passes from one
// case to another.
struct ServiceCase {
    const char* name;
    std::function<void(MachineConfig&)> configure;
    std::uint8_t number;
    Registers in;
    std::function<void(const Registers&)> check;
};

// Builds a call's input, in the order AX, BX, DX. Cases that expect a register to be left alone
// pass a marker such as 1111h in it, since an unchanged zero could not be told from an answer of
// zero.
Registers Ax(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t dx = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.dx = dx;
    return r;
}

class Services : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(Services, AnswerAsTheRealOne) {
    const ServiceCase& c = GetParam();
    MachineConfig config = MachineConfig::Default("/tmp");
    config.clock = ClockSetting{1995, 7, 8, 10, 20, 30};
    // A null configure means the default machine; calling an empty std::function would throw. The
    // changes must be made before the machine is built from the configuration.
    if (c.configure) c.configure(config);
    // Time enough for any idle call a service makes.
    HeadlessFrontend frontend(ParseScript("wait 100\n").value());
    // The trace and the front-end are declared before the machine, so they are destroyed after it.
    Trace trace;
    auto machineBuilt = ravelton::testing::BuiltMachine(config, frontend, trace);
    Machine& machine = *machineBuilt;
    Registers regs = c.in;
    machine.Interrupt(c.number, regs);
    c.check(regs);
}

// The names become test names, so they must be unique and hold only letters, digits and
// underscores.
const ServiceCase kCases[] = {
    {"VgaDisplayCombination", nullptr, 0x10, Ax(0x1A00),
     [](const Registers& r) {
         // AL repeating 1Ah tells the caller that the function exists; only then does BL hold a
         // display code, here 08h for a VGA with a colour display.
         EXPECT_EQ(r.al(), 0x1A);
         EXPECT_EQ(r.bl(), 0x08);
     }},
    {"EgaHasNoDisplayCombination", [](MachineConfig& m) { m.video = VideoAdapter::Ega; }, 0x10, Ax(0x1A00, 0x1111),
     [](const Registers& r) {
         // AL stays 00h instead of becoming 1Ah, which is how a caller sees that the adapter lacks
         // this function.
         EXPECT_EQ(r.ax, 0x1A00);
         EXPECT_EQ(r.bx, 0x1111);
     }},
    {"EgaAnswersEgaInformation", [](MachineConfig& m) { m.video = VideoAdapter::Ega; }, 0x10, Ax(0x1200, 0x0010),
     [](const Registers& r) {
         EXPECT_EQ(r.bh(), 0x00);  // colour
         EXPECT_EQ(r.bl(), 0x03);  // 256 KB
     }},
    {"CgaIgnoresEgaInformation", [](MachineConfig& m) { m.video = VideoAdapter::Cga; }, 0x10, Ax(0x1200, 0x0010),
     [](const Registers& r) { EXPECT_EQ(r.bl(), 0x10); }},
    {"ReadDacRegister", nullptr, 0x10, Ax(0x1015, 14),
     [](const Registers& r) {
         // DH is red, CH green and CL blue, each from 0 to 63, so register 14 reads as yellow.
         EXPECT_EQ(r.dh(), 63);
         EXPECT_EQ(r.ch(), 63);
         EXPECT_EQ(r.cl(), 21);
     }},
    {"MouseResetReportsButtons", [](MachineConfig& m) { m.mouseButtons = 3; }, 0x33, Ax(0x0000),
     [](const Registers& r) {
         // FFFFh says that a driver is installed; BX then gives the configured number of buttons.
         EXPECT_EQ(r.ax, 0xFFFF);
         EXPECT_EQ(r.bx, 3);
     }},
    {"NoMouseResetLeavesAxZero", [](MachineConfig& m) { m.mouseButtons = 0; }, 0x33, Ax(0x0000, 0x7777),
     [](const Registers& r) {
         EXPECT_EQ(r.ax, 0);
         EXPECT_EQ(r.bx, 0x7777);
     }},
    {"EmsFreePages", [](MachineConfig& m) { m.emsKilobytes = 1024; }, 0x67, Ax(0x4200),
     [](const Registers& r) {
         // AH 0 is success. A page is 16 KB, so 1024 KB make 64 pages; the free count in BX equals
         // the total in DX because nothing is allocated.
         EXPECT_EQ(r.ah(), 0);
         EXPECT_EQ(r.bx, 64);
         EXPECT_EQ(r.dx, 64);
     }},
    {"EmsVersion", nullptr, 0x67, Ax(0x4600), [](const Registers& r) { EXPECT_EQ(r.ax, 0x0040); }},
    {"NoEmsLeavesRegisters", [](MachineConfig& m) { m.emsKilobytes = 0; }, 0x67, Ax(0x4200, 0x5555),
     [](const Registers& r) {
         EXPECT_EQ(r.ax, 0x4200);
         EXPECT_EQ(r.bx, 0x5555);
     }},
    {"LargestFreeBlock", nullptr, 0x21, Ax(0x4800, 0xFFFF),
     [](const Registers& r) {
         // Asking for FFFFh paragraphs is meant to fail: error 8 is insufficient memory, and BX
         // then gives the largest block. Each block takes one more paragraph for its MCB, so 0D00h
         // + 100h + 21h + 2001h = 2E22h, and 71DDh paragraphs remain.
         EXPECT_TRUE(r.carry());
         EXPECT_EQ(r.ax, 8);
         // The free block's MCB at 2E22h follows the first at 0D00h, the system's 255 paragraphs,
         // the environment's 32 and the program's 8192; it reaches 9FFFh: 455 KB free.
         EXPECT_EQ(r.bx, 0x9FFF - 0x2E22);
     }},
    {"DefaultDriveIsC", nullptr, 0x21, Ax(0x1900), [](const Registers& r) { EXPECT_EQ(r.al(), 2); }},
    {"SelectMissingDriveKeepsDefault", nullptr, 0x21, Ax(0x0E00, 0, 0x0005), [](const Registers& r) { EXPECT_EQ(r.al(), 26); }},
    {"DateFromTheClock", nullptr, 0x21, Ax(0x2A00),
     [](const Registers& r) {
         EXPECT_EQ(r.cx, 1995);
         EXPECT_EQ(r.dh(), 7);
         EXPECT_EQ(r.dl(), 8);
         // The weekday counts from Sunday as 0.
         EXPECT_EQ(r.al(), 6);  // a Saturday
     }},
    {"TimeFromTheClock", nullptr, 0x21, Ax(0x2C00),
     [](const Registers& r) {
         EXPECT_EQ(r.ch(), 10);
         EXPECT_EQ(r.cl(), 20);
         EXPECT_EQ(r.dh(), 30);
     }},
    {"CurrentDirectoryOfMissingDrive", nullptr, 0x21, Ax(0x4700, 0, 0x0004),
     [](const Registers& r) {
         // This function counts drives from 1, so DL 4 is D:, while the default drive above counts
         // from 0 and gives 2 for C:. Error 0Fh is an invalid drive.
         EXPECT_TRUE(r.carry());
         EXPECT_EQ(r.ax, 0x0F);
     }},
    {"UnknownHandleFunction", nullptr, 0x21, Ax(0x7300),
     [](const Registers& r) {
         EXPECT_TRUE(r.carry());
         EXPECT_EQ(r.ax, 1);
     }},
    {"ConventionalMemorySize", nullptr, 0x12, Ax(0), [](const Registers& r) { EXPECT_EQ(r.ax, 640); }},
    {"EquipmentWithOneFloppy", nullptr, 0x11, Ax(0),
     [](const Registers& r) {
         // Bits 6 and 7 hold the number of diskette drives less one, so zero there means one
         // drive, but only while bit 0 is set.
         EXPECT_EQ(r.ax & 0x00C1, 0x0001);  // diskettes present, one drive
         EXPECT_EQ((r.ax >> 14) & 3, 1);    // one printer
     }},
    {"EquipmentWithoutFloppies", [](MachineConfig& m) { m.Drive('A') = {}; }, 0x11, Ax(0),
     [](const Registers& r) { EXPECT_EQ(r.ax & 0x0001, 0); }},
    {"IdleCallReleasesTimeSlice", nullptr, 0x2F, Ax(0x1680), [](const Registers& r) { EXPECT_EQ(r.al(), 0); }},
    {"UnknownMultiplexLeavesAl", nullptr, 0x2F, Ax(0x4A11), [](const Registers& r) { EXPECT_EQ(r.ax, 0x4A11); }},
    {"ShiftFlags", nullptr, 0x16, Ax(0x0200), [](const Registers& r) { EXPECT_EQ(r.al(), 0x20); }},
    {"EquipmentOfABareMachine",
     [](MachineConfig& m) { m.coprocessor = Coprocessor::None, m.serialPorts = 0, m.gamePort = false, m.mouseButtons = 0; }, 0x11,
     Ax(0), [](const Registers& r) { EXPECT_EQ(r.ax & 0x1E06, 0); }},
    {"EquipmentWithFourPortsAndACoprocessor", [](MachineConfig& m) { m.serialPorts = 4, m.mouseType = MouseType::Serial; }, 0x11,
     Ax(0), [](const Registers& r) { EXPECT_EQ(r.ax & 0x1E06, 0x1802); }},  // no PS/2 pointing device bit
    {"TrueVersionWithFlags", [](MachineConfig& m) { m.dosHigh = true, m.dosInRom = true; }, 0x21, Ax(0x3306),
     [](const Registers& r) {
         // BL is the major and BH the minor version: 16h is 22, so this is 6.22.
         EXPECT_EQ(r.bx, 0x1606);
         // Bit 3 stands for DOS in ROM and bit 4 for DOS in the high memory area: 08h + 10h = 18h.
         EXPECT_EQ(r.dh(), 0x18);
     }},
    {"Dos330HasNoTrueVersion", [](MachineConfig& m) { m.dosMajor = 3, m.dosMinor = 30; }, 0x21, Ax(0x3306, 0x1234, 0x5678),
     [](const Registers& r) {
         // AL FFh refuses the subfunction; AH, BX and DX stay as the caller set them.
         EXPECT_EQ(r.ax, 0x33FF);
         EXPECT_EQ(r.bx, 0x1234);
         EXPECT_EQ(r.dx, 0x5678);
     }},
    {"Dos330HasNoBootDrive", [](MachineConfig& m) { m.dosMajor = 3, m.dosMinor = 30; }, 0x21, Ax(0x3305, 0, 0x5678),
     [](const Registers& r) {
         EXPECT_EQ(r.al(), 0xFF);
         EXPECT_EQ(r.dx, 0x5678);
     }},
    {"Dos400HasBootDriveButNoTrueVersion", [](MachineConfig& m) { m.dosMajor = 4, m.bootDrive = 'A'; }, 0x21, Ax(0x3305),
     [](const Registers& r) { EXPECT_EQ(r.dl(), 1); }},
    {"VersionOfDos330", [](MachineConfig& m) { m.dosMajor = 3, m.dosMinor = 30; }, 0x21, Ax(0x3000),
     [](const Registers& r) { EXPECT_EQ(r.ax, 0x1E03); }},
    {"XmsInstallationCheck", nullptr, 0x2F, Ax(0x4300), [](const Registers& r) { EXPECT_EQ(r.al(), 0x80); }},
    {"NoXmsLeavesRegisters", [](MachineConfig& m) { m.xmsKilobytes = 0; }, 0x2F, Ax(0x4310, 0x7777),
     [](const Registers& r) {
         EXPECT_EQ(r.ax, 0x4310);
         EXPECT_EQ(r.bx, 0x7777);
         // ES is still the zero it started with, so ES:BX is no entry point; a caller has to make
         // the installation check first.
         EXPECT_EQ(r.es, 0);
     }},
    {"CdromExtensionsAnswerInBx", [](MachineConfig& m) { m.Tsr(Resident::Cdrom).state = ResidentConfig::State::Installed; }, 0x2F,
     Ax(0x1500),
     [](const Registers& r) {
         // AX does not change even with the extensions present, so a caller must look at BX, the
         // number of CD-ROM drives. CX is the first of them counted from 0, so 3 is D:.
         EXPECT_EQ(r.ax, 0x1500);
         EXPECT_EQ(r.bx, 1);
         EXPECT_EQ(r.cx, 3);
     }},
    {"PrintRefusing", [](MachineConfig& m) { m.Tsr(Resident::Print).state = ResidentConfig::State::NotOkToInstall; }, 0x2F,
     Ax(0x0100), [](const Registers& r) { EXPECT_EQ(r.ax, 0x0101); }},
    {"DoubleSpaceAnswersOnlyItsCheck",
     [](MachineConfig& m) {
         m.Tsr(Resident::DoubleSpace) = {ResidentConfig::State::Installed, 102};
     },
     0x2F, Ax(0x4A11, 0x0001),
     [](const Registers& r) {
         EXPECT_EQ(r.ax, 0x4A11);
         EXPECT_EQ(r.bx, 1);
     }},
    {"MouseTypeVersionIrq", [](MachineConfig& m) { m.mouseType = MouseType::Serial; }, 0x33, Ax(0x0024),
     [](const Registers& r) {
         // The version is in BCD, 8.26. In CX the high byte 2 is a serial mouse and the low byte 4
         // its IRQ.
         EXPECT_EQ(r.bx, 0x0826);
         EXPECT_EQ(r.cx, 0x0204);
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, Services, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XmsDriver, FarCallOfTheEntryPoint) {
    // All of the 15360 KB free, then all of it in use, which turns the free memory query into an
    // error.
    for (std::uint32_t inUse : {0u, 15360u}) {
        SCOPED_TRACE("in use " + std::to_string(inUse));
        MachineConfig config = MachineConfig::Default("/tmp");
        config.xmsInUseKilobytes = inUse;
        HeadlessFrontend frontend({});
        Trace trace;
        auto machineBuilt = ravelton::testing::BuiltMachine(config, frontend, trace);
        Machine& machine = *machineBuilt;
        Registers regs = Ax(0x4310);
        machine.Interrupt(0x2F, regs);
        // The driver is not called by interrupt: 4310h gives its address in ES:BX, and every later
        // request is a far call there with the function in AH.
        FarPointer entry{regs.es, regs.bx};
        EXPECT_EQ(machine.ReadMemory(entry.Linear()), 0xEB);  // hookable, as XMS drivers begin

        regs = Ax(0x0000);
        machine.CallFar(entry, regs);
        EXPECT_EQ(regs.ax, 0x0300);
        EXPECT_EQ(regs.dx, 1);  // there is a high memory area

        // BL starts as FFh, so a 00h afterwards shows that the driver wrote it. AX is the largest
        // free block and DX the total, both in KB.
        regs = Ax(0x0800, 0x00FF);
        machine.CallFar(entry, regs);
        EXPECT_EQ(regs.ax, 15360 - inUse);
        EXPECT_EQ(regs.dx, 15360 - inUse);
        // A0h says that all extended memory is allocated.
        EXPECT_EQ(regs.bl(), inUse == 0 ? 0x00 : 0xA0);

        regs = Ax(0x0900, 0x0040);  // allocate: not offered
        machine.CallFar(entry, regs);
        EXPECT_EQ(regs.ax, 0);
        // 80h is the XMS code for a function that is not implemented; AX 0 marks the failure.
        EXPECT_EQ(regs.bl(), 0x80);

        regs = Ax(0x0000, 0x1234);  // nothing at an address of no driver
        machine.CallFar({0x2000, 0x0000}, regs);
        EXPECT_EQ(regs.ax, 0);
        EXPECT_EQ(regs.bx, 0x1234);
    }
}

TEST(KeyboardService, PollsAndReadsScriptedKeysWithTheirShiftState) {
    auto parsed = ParseScript("key Shift+Tab\nkey Ctrl+Up\nkey Esc\n");
    HeadlessFrontend frontend(parsed.value());
    Trace trace;
    auto machineBuilt = ravelton::testing::BuiltMachine(MachineConfig::Default("/tmp"), frontend, trace);
    Machine& machine = *machineBuilt;
    Registers r;
    r.setAh(0x01);
    machine.Interrupt(0x16, r);
    // The zero flag clear means a key is waiting. The poll leaves it in the buffer, so the read
    // further down gets the same word, scan code 0Fh with no character.
    ASSERT_FALSE(r.zero());
    EXPECT_EQ(r.ax, 0x0F00);
    r.setAh(0x02);
    machine.Interrupt(0x16, r);
    EXPECT_EQ(r.al() & 0x03, 0x02);  // Shift held while the key waits
    r.setAh(0x00);
    machine.Interrupt(0x16, r);
    EXPECT_EQ(r.ax, 0x0F00);
    r.setAh(0x02);
    machine.Interrupt(0x16, r);
    EXPECT_EQ(r.al() & 0x0F, 0);  // released once taken
    // Ctrl+Up only exists on the enhanced keyboard: the old read function skips it.
    r.setAh(0x00);
    machine.Interrupt(0x16, r);
    EXPECT_EQ(r.ax, 0x011B);
    r.setAh(0x01);
    machine.Interrupt(0x16, r);
    // The buffer is empty: the skipped Ctrl+Up was thrown away, not kept for a later call.
    EXPECT_TRUE(r.zero());
}

TEST(KeyboardService, TheBufferHoldsFifteenKeys) {
    HeadlessFrontend frontend({});
    Trace trace;
    auto machineBuilt = ravelton::testing::BuiltMachine(MachineConfig::Default("/tmp"), frontend, trace);
    Machine& machine = *machineBuilt;
    // The BIOS ring has sixteen words, but one stays unused so that equal head and tail pointers
    // can mean empty.
    EXPECT_EQ(machine.Keys().Room(), 15);
    int accepted = 0;
    for (int i = 0; i < 20; ++i) accepted += machine.Keys().Push(static_cast<std::uint16_t>(0x1E61 + i)) ? 1 : 0;
    EXPECT_EQ(accepted, 15);
    EXPECT_EQ(machine.Keys().Room(), 0);
    // Room, as the keys are read and the buffer wraps round.
    for (int i = 0; i < 10; ++i) machine.Keys().Pop();
    // Ten of fifteen keys read leave five, so there is room for ten. Seven more make twelve and
    // room for three; 22 words have then gone through 16 places, so the ring must have wrapped.
    EXPECT_EQ(machine.Keys().Room(), 10);
    for (int i = 0; i < 7; ++i) machine.Keys().Push(0x1071);
    EXPECT_EQ(machine.Keys().Room(), 3);
    // A program that scribbles over the buffer pointers does not make the BIOS read outside it.
    machine.WriteMemory(0x41A, 0xFF);
    // Both bytes together make the head pointer FFFFh, far outside the ring.
    machine.WriteMemory(0x41B, 0xFF);
    Registers r;
    r.setAh(0x01);
    machine.Interrupt(0x16, r);
    EXPECT_TRUE(r.zero());
    // The twelve keys still held are given up and the buffer counts as empty; the push and read
    // that follow show it works again.
    EXPECT_EQ(machine.Keys().Room(), 15);
    EXPECT_TRUE(machine.Keys().Push(0x1071));
    r.setAh(0x00);
    machine.Interrupt(0x16, r);
    EXPECT_EQ(r.ax, 0x1071);
}

TEST(ExpandedMemoryCheck, DeviceNameIsBehindTheVectorOnlyWithEms) {
    for (std::uint32_t kb : {4096u, 0u}) {
        MachineConfig config = MachineConfig::Default("/tmp");
        config.emsKilobytes = kb;
        HeadlessFrontend frontend({});
        Trace trace;
        auto machineBuilt = ravelton::testing::BuiltMachine(config, frontend, trace);
        Machine& machine = *machineBuilt;
        // Programs find the EMS driver this way: the segment of vector 67h is where its device
        // header starts, and the eight-character name is 0Ah bytes into it.
        std::uint32_t header = std::uint32_t{machine.Mem().Read16(0x67 * 4 + 2)} << 4;
        std::string name;
        for (std::uint32_t i = 0; i < 8; ++i) name.push_back(static_cast<char>(machine.Mem().Read8(header + 0x0A + i)));
        // Checks both directions: the name must be there with 4096 KB and must not be there with
        // none.
        EXPECT_EQ(name == "EMMXXXX0", kb > 0) << kb;
    }
}

TEST(TickCounter, ReadingItLetsVirtualTimeGoOn) {
    HeadlessFrontend frontend({});
    Trace trace;
    auto machineBuilt = ravelton::testing::BuiltMachine(MachineConfig::Default("/tmp"), frontend, trace);
    Machine& machine = *machineBuilt;
    // This is the low byte of the BIOS tick count. The loop below waits for it to change, and its
    // limit of 1000 reads turns a clock that stands still into a failure instead of a hang.
    std::uint8_t first = machine.ReadMemory(0x46C);
    int reads = 1;
    while (machine.ReadMemory(0x46C) == first && reads < 1000) ++reads;
    EXPECT_LT(reads, 100);  // one tick is about 55 reads of 1 ms
}

}  // namespace
}  // namespace ravelton::platform
