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

namespace ravelton {
namespace {

struct CommandEntry {
    std::int32_t code;
    Command command;
};

// Menu entries (below 1000h) and keys (scan code times 256).
constexpr CommandEntry kCommands[] = {
    {1, Command::SystemInfo},      {2, Command::ProgramInfo},    {3, Command::DriveInfo},    {5, Command::Exit},
    {8, Command::MemoryEditor},    {9, Command::FileEditor},     {10, Command::SectorEditor}, {13, Command::Help},
    {14, Command::DosShell},       {16, Command::About},
    {0x1000, Command::Exit},       {0x1200, Command::Exit},      {0x1500, Command::SystemInfo},
    {0x1900, Command::ProgramInfo}, {0x1E00, Command::SectorEditor}, {0x2000, Command::DriveInfo},
    {0x2100, Command::FileEditor}, {0x2300, Command::Help},      {0x2D00, Command::Exit},    {0x2E00, Command::DosShell},
    {0x3200, Command::MemoryEditor}, {0x6B00, Command::Exit},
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
        case Command::Exit:
            values_.exitRequested = true;
            break;
        case Command::About:
            AboutScreen(*this);
            break;
        case Command::MemoryEditor:
            MemoryEditor(*this);
            break;
        case Command::Help:
            HelpViewer(*this);
            break;
        case Command::DosShell:
            RunDosShell(*this);
            break;
        case Command::SectorEditor:
            SectorEditor(*this);
            break;
        case Command::DriveInfo:
            DriveSelector(*this, 260, 32, SelectorMode::Information);
            break;
        case Command::FileEditor:
            FileEditor(*this);
            break;
        case Command::ProgramInfo:
            ProgramInfo(*this);
            break;
        case Command::SystemInfo:
            SystemInfoScreen(*this);
            break;
    }
}

}  // namespace ravelton
