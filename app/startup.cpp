#include <string>

#include "app/program.h"
#include "app/start_file.h"
#include "platform/screen/screen_layer.h"
#include "ui/colours.h"
#include "ui/dos_calls.h"
#include "ui/dos_memory.h"

namespace ravelton {
namespace {

bool IsVga(Program& program) {
    if (program.Screen().AdapterClass() != 3) return false;
    RegisterBlock& regs = program.Regs();
    regs.setAx(0x1A00);
    program.CallInterrupt(0x10);
    return regs.al() == 0x1A && (regs.bl() == 0x07 || regs.bl() == 0x08);
}

}  // namespace

bool Program::StartUp() {
    platform::ScreenLayer& screen = Screen();
    screen.SetPointerShape(0);
    values_.programTitle = kProgramTitle;

    if (!IsVga(*this)) {
        Beep();
        Alert(3, " require VGA!!!", 1, "_Abort");
        SetVideoMode(3);
        return false;
    }

    regs_.setAx(0x0000);
    CallInterrupt(0x33);
    values_.mouseButtons = static_cast<int>(regs_.BX);
    if (regs_.ax() == 0) {
        Beep();
        int answer = Alert(2, " requires a MOUSE|for many of its operations!|Continue anyways?", 1, "_Cont|_Abort");
        if (answer == 2) {
            SetVideoMode(3);
            return false;
        }
    }

    screen.SetDateFormat(platform::DateFormat::MonthDayYear);
    SetVideoMode(0x12);
    values_.screenWidth = screen.ScreenWidth();
    values_.screenHeight = screen.ScreenHeight();
    chooser_.selectedRow = 0;
    values_.exitRequested = false;
    editBuffer_.modifiedFlag = false;
    probes_ = {};
    menuTable_.fill({});
    values_.savedPalette = {};

    CheckDrives();

    values_.cursorKeyLetters = "KMRGHPOS";
    values_.escapeText = std::string(1, '\x1B');
    lineInput_.insertMode = true;
    lineInput_.cursorGlyph = "_";

    MeasureMemory();
    SavePalette();
    SetUiColours();
    BuildMenuBar();
    RunCommand(Command::About);
    OpenStartFile(*this);
    return true;
}

void Program::CheckDrives() {
    auto defaultDrive = [this] {
        regs_.setAh(0x19);
        CallInterrupt(0x21);
        return regs_.al() + 65;
    };
    values_.startDrive = defaultDrive();
    chooser_.currentPath = dos::CurrentPath(pc_, static_cast<char>(values_.startDrive));

    values_.availableDrives.clear();
    for (int letter = 'A'; letter <= 'Z'; ++letter) {
        dos::SelectDrive(pc_, letter - 65);
        if (defaultDrive() == letter) values_.availableDrives.push_back(static_cast<char>(letter));
    }
    dos::SelectDrive(pc_, values_.startDrive - 65);
}

void Program::MeasureMemory() {
    platform::Registers alloc;
    alloc.setAh(0x48);
    alloc.bx = 0xFFFF;
    alloc = Service(0x21, alloc);
    values_.bufferBytes = static_cast<double>(alloc.bx) * 16;

    // The manager is there only if the INT 67h vector leads to a device named EMMXXXX0.
    std::uint16_t segment = dos::GetWord(pc_, dos::Linear(0, 0x67 * 4 + 2));
    values_.emsBytes = 0;
    if (dos::GetBytes(pc_, dos::Linear(segment, 0x0A), 8) == "EMMXXXX0") {
        platform::Registers ems;
        ems.setAh(0x41);
        ems = Service(0x67, ems);
        if (ems.ah() == 0) {
            ems.setAh(0x42);
            ems = Service(0x67, ems);
            values_.emsBytes = static_cast<double>(ems.bx) * 16384;
        }
    }
}

void Program::SavePalette() {
    for (int i = 0; i < 16; ++i) {
        regs_.setAx(0x1015);
        regs_.setBx(static_cast<std::uint32_t>(i));
        CallInterrupt(0x10);
        auto index = static_cast<std::size_t>(i);
        values_.savedPalette.red[index] = regs_.dh();
        values_.savedPalette.green[index] = regs_.ch();
        values_.savedPalette.blue[index] = regs_.cl();
    }
}

void Program::SetUiColours() {
    struct Entry {
        int entry, first, second;
    };
    static constexpr Entry kColours[] = {
        {0, kBlack, kLightGrey}, {1, kBlack, kLightGrey}, {2, kBlue, kRed},   {4, kWhite, kDarkGrey},
        {5, kBlue, kWhite},      {6, kBlue, kBlack},      {8, kYellow, kRed},
    };
    for (const Entry& e : kColours) Screen().SetUiColour(e.entry, e.first, e.second);
}

}  // namespace ravelton
