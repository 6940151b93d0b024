#include "sysinfo/system_info_screen.h"

#include <string>

#include "app/program.h"
#include "platform/screen/screen_layer.h"
#include "sysinfo/machine_rows.h"
#include "sysinfo/probes.h"
#include "sysinfo/resident_probes.h"
#include "sysinfo/system_texts.h"
#include "ui/colours.h"
#include "ui/drawing.h"
#include "ui/numbers.h"

namespace ravelton {
namespace {

struct Label {
    int x, y;
    const char* text;
};

constexpr Label kLabels[] = {
    {32, 32, "SYSTEM INFO"},       {8, 64, "DOS Version:"},   {8, 80, "DoubleSpace:"},      {8, 96, "Math Co-Processor:"},
    {8, 112, "Drives Available:"}, {8, 128, "Boot Drive:"},   {8, 144, "Floppy Drives:"},   {8, 160, "Current Directory:"},
    {8, 176, "Video Mode:"},       {8, 192, "Ports:"},        {8, 208, "Memory - base:"},   {8, 224, "       - free:"},
    {8, 240, "       - EMS:"},     {8, 256, "       - XMS:"}, {8, 272, "Mouse Type:"},      {32, 304, "Resident DOS Files"},
    {8, 320, "Print.Com:"},        {328, 320, "Ansi.Sys:"},   {8, 336, "Assign.xxx:"},      {328, 336, "DosKey.Com:"},
    {8, 352, "Driver.Sys:"},       {328, 352, "KeyB.Com:"},   {8, 368, "Share.Exe:"},       {328, 368, "Graftabl.Com:"},
    {8, 384, "Network redirect:"}, {328, 384, "Append:"},     {8, 400, "CDROM interface:"},
};

constexpr int kLeftValueX = 176;
constexpr int kRightValueX = 504;

std::string Installed(bool yes) { return yes ? "installed" : "not installed"; }

std::uint16_t Equipment(Program& program) {
    program.CallInterrupt(0x11);
    return program.Regs().ax();
}

}  // namespace

void SystemInfoScreen(Program& program) {
    platform::ScreenLayer& screen = program.Screen();
    const ProgramValues& values = program.Values();
    RegisterBlock& regs = program.Regs();

    for (const Label& label : kLabels) DrawShadowLabel(screen, label.x, label.y, label.text);
    screen.SetColours(kYellow, kBlack);
    auto left = [&](int y, const std::string& text) { screen.DrawText(kLeftValueX, y, text); };
    auto right = [&](int y, const std::string& text) { screen.DrawText(kRightValueX, y, text); };

    std::string dosVersion = ProbeDosVersion(program);
    std::string location = DosLocationText(program.Probes());
    left(64, location.empty() ? dosVersion : dosVersion + " " + location);
    left(80, ProbeDoubleSpace(program, dosVersion));
    std::uint16_t equipment = Equipment(program);
    left(96, (equipment & 0x0002) != 0 ? "available" : "n/a");
    left(112, values.availableDrives);
    left(128, BootDriveText(program));
    left(144, FloppyCountText(equipment));
    left(160, program.Chooser().currentPath);
    left(176, VideoModeText(equipment));
    left(192, PortsText(equipment));
    program.CallInterrupt(0x12);
    left(208, DecimalText(regs.ax()) + "K");
    left(224, FreeMemoryText(values.bufferBytes));
    bool ems = ProbeEms(program);
    left(240, EmsText(ems, program.Probes()));
    bool xms = ProbeXms(program);
    left(256, XmsText(xms, program.Probes()));
    left(272, MouseRowText(program));

    left(320, MultiplexCheck(program, 0x01));
    left(336, MultiplexCheck(program, 0x06));
    left(352, MultiplexCheck(program, 0x08));
    left(368, MultiplexCheck(program, 0x10));
    left(384, MultiplexCheck(program, 0x11));
    left(400, ProbeCdrom(program));
    right(320, MultiplexCheck(program, 0x1A));
    right(336, Installed(ProbeDosKey(program)));
    right(352, ProbeKeyb(program));
    right(368, Installed(ProbeGraftabl(program)));
    right(384, Installed(ProbeAppend(program)));

    WaitKeyOrButtonWithClock(program.Pc());
    screen.ClearDesktop();
}

}  // namespace ravelton
