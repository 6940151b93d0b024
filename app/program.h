#pragma once
#include <array>
#include <string>
#include <string_view>

#include "app/program_values.h"
#include "disk/disk_state.h"
#include "files/chooser_state.h"
#include "hexedit/edit_buffer.h"
#include "platform/machine/registers.h"
#include "sysinfo/probe_results.h"
#include "ui/line_input_state.h"
#include "ui/register_block.h"
#include "ui/ui_context.h"

namespace ravelton::platform {
class Pc;
class ScreenLayer;
}  // namespace ravelton::platform

namespace ravelton {

// The commands the menu and the keys lead to.
enum class Command { SystemInfo, ProgramInfo, DriveInfo, Exit, MemoryEditor, FileEditor, SectorEditor, Help, DosShell, About };

// One run of the program: all of its state lives here.
class Program {
public:
    explicit Program(platform::Pc& pc);
    // Start-up, the main loop and the way out; ends the program through DOS.
    void Run();

    // The pieces of Run, for the tests.
    bool StartUp();  // false when the program ended during the checks
    void MainLoop();
    void Exit();
    void DispatchCommand();

    platform::Pc& Pc() { return pc_; }
    platform::ScreenLayer& Screen();
    ProgramValues& Values() { return values_; }
    RegisterBlock& Regs() { return regs_; }
    EditBuffer& Editor() { return editBuffer_; }
    DiskState& Disk() { return disk_; }
    ChooserState& Chooser() { return chooser_; }
    LineInputState& Input() { return lineInput_; }
    // What ui/'s widgets reach of the run.
    UiContext Ui() { return {pc_, values_, lineInput_}; }

    // Two ways to ask DOS, the BIOS or a driver for a service, each for its own calls:
    // - CallInterrupt (CallFar for a driver's entry point) with the one RegisterBlock, for the
    //   calls the program makes through the block: the caller sets only the slots the service
    //   needs, every other slot keeps what the previous call left, and the results are read
    //   from the block right after the call.
    // - Service, for the services reached through the platform layer directly (the video mode,
    //   the text cursor and teletype, ending the program, the memory queries of start-up, and
    //   the DOS calls of ui/dos_calls.h: files, selecting a drive, the current directory): it
    //   starts from a fresh register set, returns the registers and leaves the block untouched.
    // Either way, the buffers handed over are addressed and filled through ui/dos_memory.h.
    void CallInterrupt(int n) { ravelton::CallInterrupt(pc_, regs_, n); }
    void CallFar(std::uint16_t segment, std::uint16_t offset) { ravelton::CallFar(pc_, regs_, segment, offset); }
    platform::Registers Service(int n, platform::Registers regs) { return ravelton::Service(pc_, n, regs); }

    ProbeResults& Probes() { return probes_; }

    // An alert whose text is the program title followed by the message.
    int Alert(int icon, std::string_view message, int defaultButton, std::string_view buttons);
    void Beep();
    void SetVideoMode(int mode);
    void EndProgram();  // exit code 0, through DOS

    void BuildMenuBar();
    // The bar again from the menu table as it stands, without reading the menu data anew.
    void RebuildMenuBar();
    void SetUiColours();
    void RunCommand(Command command);

private:
    void CheckDrives();
    void MeasureMemory();
    void SavePalette();
    void RestorePalette();

    platform::Pc& pc_;
    RegisterBlock regs_;
    ProgramValues values_;
    std::array<std::string, 31> menuTable_{};
    EditBuffer editBuffer_;
    DiskState disk_;
    ChooserState chooser_;
    LineInputState lineInput_;
    ProbeResults probes_;
};

}  // namespace ravelton
