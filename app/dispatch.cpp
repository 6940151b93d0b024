#include <cstdint>

#include "app/about_screen.h"
#include "app/dos_shell.h"
#include "app/help_viewer.h"
#include "app/program.h"
#include "disk/drive_selector.h"
#include "editors/file_editor.h"
#include "editors/memory_editor.h"
#include "editors/sector_editor.h"
#include "files/program_info.h"
#include "sysinfo/system_info_screen.h"
#include "ui/scan_codes.h"

namespace ravelton {
namespace {

struct CommandEntry {
    std::int32_t code;
    Command command;
};

// Menu entries (below 1000h) and keys (scan code times 256).
constexpr CommandEntry kCommands[] = {
    {1, Command::SystemInfo},
    {2, Command::ProgramInfo},
    {3, Command::DriveInfo},
    {5, Command::Exit},
    {8, Command::MemoryEditor},
    {9, Command::FileEditor},
    {10, Command::SectorEditor},
    {13, Command::Help},
    {14, Command::DosShell},
    {16, Command::About},
    {scan::Word(scan::kQ), Command::Exit},
    {scan::Word(scan::kE), Command::Exit},
    {scan::Word(scan::kY), Command::SystemInfo},
    {scan::Word(scan::kP), Command::ProgramInfo},
    {scan::Word(scan::kA), Command::SectorEditor},
    {scan::Word(scan::kD), Command::DriveInfo},
    {scan::Word(scan::kF), Command::FileEditor},
    {scan::Word(scan::kH), Command::Help},
    {scan::Word(scan::kX), Command::Exit},
    {scan::Word(scan::kC), Command::DosShell},
    {scan::Word(scan::kM), Command::MemoryEditor},
    {scan::Word(scan::kAltF4), Command::Exit},
};

}  // namespace

void Program::DispatchCommand() {
    values_.exitRequested = false;
    editBuffer_.modifiedFlag = false;
    for (const CommandEntry& entry : kCommands) {
        if (entry.code == values_.commandCode) {
            RunCommand(entry.command);
            return;
        }
    }
    Beep();
}

void Program::RunCommand(Command command) {
    switch (command) {
        case Command::Exit: values_.exitRequested = true; break;
        case Command::About: AboutScreen(*this); break;
        case Command::MemoryEditor: MemoryEditor(*this); break;
        case Command::Help: HelpViewer(*this); break;
        case Command::DosShell: RunDosShell(*this); break;
        case Command::SectorEditor: SectorEditor(*this); break;
        case Command::DriveInfo: DriveSelector(*this, 260, 32, SelectorMode::Information); break;
        case Command::FileEditor: FileEditor(*this); break;
        case Command::ProgramInfo: ProgramInfo(*this); break;
        case Command::SystemInfo: SystemInfoScreen(*this); break;
    }
}

}  // namespace ravelton
