#include "disk/drive_selector.h"

#include <cctype>
#include <cstdint>

#include "app/program.h"
#include "disk/drive_info.h"
#include "platform/screen/screen_layer.h"
#include "ui/colours.h"
#include "ui/dos_calls.h"
#include "ui/drawing.h"
#include "ui/scan_codes.h"

namespace ravelton {
namespace {

constexpr int kDrives = 26, kRows = 13;
constexpr int kLeftButton = 1, kRightButton = 2;

struct Panel {
    int x, y;
    int ButtonX1(int i) const { return x + 60 * (i / kRows); }
    int ButtonY1(int i) const { return y + 20 + 30 * (i % kRows); }
    void Flash(Program& program, int i) const {
        FlashButton(program.Pc(), ButtonX1(i), ButtonY1(i), ButtonX1(i) + 50, ButtonY1(i) + 20);
    }
};

void Draw(Program& program, const Panel& p) {
    DrawEtchedFrame(program.Screen(), p.x - 10, p.y - 10, p.x + 120, p.y + 410);
    for (int i = 0; i < kDrives; ++i) {
        std::string letter(1, static_cast<char>('A' + i));
        DrawButton(program.Ui(), letter, p.ButtonX1(i), p.ButtonY1(i), p.ButtonX1(i) + 50, p.ButtonY1(i) + 20, true, kLightGrey);
    }
    platform::ScreenLayer& screen = program.Screen();
    screen.SetColours(kYellow, kBlack);
    screen.DrawText(p.x + 32, p.y + 14, "Drives");
}

// Keys typed ahead and the button still held from the menu must not pick anything. Only what
// is already in the key buffer counts as typed ahead.
void Flush(platform::ScreenLayer& screen) {
    screen.DiscardKeys();
    while (screen.MouseButtons() != 0) screen.DiscardKeys();
}

// The button index under a left click, -1 for none; beeps for a click between the columns.
int ButtonAt(Program& program, const Panel& p, int mx, int my) {
    if (mx < p.x - 10 || mx > p.x + 120) return -1;
    int col;
    if (mx >= p.x && mx <= p.x + 50) col = 0;
    else if (mx >= p.x + 60 && mx <= p.x + 110) col = 1;
    else {
        program.Beep();
        // One click, one beep: wait for the button to come up.
        while (program.Screen().MouseButtons() != 0) program.Screen().IdleCall();
        return -1;
    }
    if (my < p.y - 10 || my > p.y + 410) return -1;
    for (int row = 0; row < kRows; ++row)
        if (my >= p.y + 20 + 30 * row && my <= p.y + 40 + 30 * row) return kRows * col + row;
    return -1;
}

void SwitchChooser(Program& program, const std::function<void()>& chooserRefresh) {
    const DiskState& disk = program.Disk();
    dos::SelectDrive(program.Pc(), disk.currentDrive - 1);
    program.Chooser().currentPath = dos::CurrentPath(program.Pc(), disk.DriveLetter());
    if (chooserRefresh) chooserRefresh();
}

}  // namespace

std::string DriveSelector(Program& program, int x, int y, SelectorMode mode, const std::function<void()>& chooserRefresh) {
    ProgramValues& values = program.Values();
    DiskState& disk = program.Disk();
    platform::ScreenLayer& screen = program.Screen();
    const Panel panel{x, y};
    program.Chooser().selectedRow = 0;
    std::string result;
    bool done = false;
    Draw(program, panel);
    Flush(screen);

    auto available = [&](int i) { return values.availableDrives.find(static_cast<char>('A' + i)) != std::string::npos; };
    auto pick = [&](int i) {
        panel.Flash(program, i);
        if (mode == SelectorMode::Information) DriveInfoScreen(program);
        else if (mode == SelectorMode::Chooser) SwitchChooser(program, chooserRefresh);
        done = true;
    };

    while (!done) {
        if (std::uint16_t word = screen.PollKeyWord()) {
            auto scan = static_cast<std::uint8_t>(word >> 8);
            int c = std::toupper(word & 0xFF);
            if (scan == scan::kEsc || scan == scan::kAltF4) {
                result.clear();
                done = true;
            } else if (c >= 'A' && c <= 'Z') {
                int i = c - 'A';
                if (available(i)) {
                    disk.currentDrive = i + 1;
                    result = std::string(1, static_cast<char>(c));
                    pick(i);
                } else {
                    // A missing drive typed closes the panel as a cancel would.
                    result.clear();
                    done = true;
                }
            }
            continue;
        }
        int buttons = screen.MouseButtons();
        if (buttons == kRightButton) {
            result.clear();
            done = true;
        } else if (buttons == kLeftButton) {
            int i = ButtonAt(program, panel, screen.MouseX(), screen.MouseY());
            if (i < 0) continue;
            disk.currentDrive = i + 1;
            result = std::string(1, static_cast<char>('A' + i));
            // A missing drive clicked is only remembered; the panel stays open.
            if (available(i)) pick(i);
        }
    }
    screen.SetGraphMode(platform::GraphMode::Replace);
    screen.SetColours(kBlack, kBlack);
    screen.FillBox(x - 12, y - 12, x + 122, y + 412);
    return result;
}

}  // namespace ravelton
