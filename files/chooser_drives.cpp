// The drive panel as the file chooser uses it. Stands in for the shared drive selector until
// that one is there; only its chooser form is built here.
#include "files/chooser_drives.h"

#include "app/program.h"
#include "files/dos_calls.h"
#include "files/file_chooser.h"
#include "platform/screen/screen_layer.h"
#include "ui/colours.h"
#include "ui/drawing.h"

namespace ravelton {
namespace {

constexpr int kX = 260, kY = 32;  // the panel's origin beside the chooser

struct ButtonBox {
    int x1, y1, x2, y2;
};

ButtonBox DriveButton(int i) {
    int col = i / 13, row = i % 13;
    return {kX + 60 * col, kY + 20 + 30 * row, kX + 50 + 60 * col, kY + 40 + 30 * row};
}

class Selector {
public:
    Selector(Program& program, FileChooser& chooser) : program_(program), chooser_(chooser) {}

    std::string Run() {
        program_.Values().selectedRow = 0;
        Draw();
        platform::ScreenLayer& screen = program_.Screen();
        // Keys typed ahead and the button still held from the chooser do nothing.
        do {
            screen.DiscardKeys();
        } while (screen.MouseButtons() != 0);
        while (!done_) {
            if (std::uint16_t word = screen.PollKeyWord()) Key(word);
            if (done_) break;
            int buttons = screen.MouseButtons();
            int x = screen.MouseX(), y = screen.MouseY();
            if (buttons == 2) Cancel();
            else if (buttons == 1) Click(x, y);
        }
        screen.SetColours(kBlack, kBlack);
        screen.FillBox(kX - 12, kY - 12, kX + 122, kY + 412);
        return result_;
    }

private:
    void Draw() {
        DrawEtchedFrame(program_, kX - 10, kY - 10, kX + 120, kY + 410);
        for (int i = 0; i < 26; ++i) {
            ButtonBox b = DriveButton(i);
            DrawButton(program_, std::string(1, static_cast<char>('A' + i)), b.x1, b.y1, b.x2, b.y2, true, kLightGrey);
        }
        program_.Screen().SetColours(kYellow, kBlack);
        program_.Screen().DrawText(kX + 32, kY + 14, "Drives");
    }

    bool Available(int i) const { return program_.Values().availableDrives.find(static_cast<char>('A' + i)) != std::string::npos; }

    void Cancel() {
        result_.clear();
        done_ = true;
    }

    void Key(std::uint16_t word) {
        std::uint8_t scan = static_cast<std::uint8_t>(word >> 8);
        if (scan == 0x01 || scan == 0x6B) return Cancel();
        auto c = static_cast<unsigned char>(word & 0xFF);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return;
        int i = c - 'A';
        if (!Available(i)) return Cancel();
        Pick(i);
    }

    void Click(int x, int y) {
        if (x < kX - 10 || x > kX + 120) return;
        int col = 0;
        if (x >= kX && x <= kX + 50) col = 0;
        else if (x >= kX + 60 && x <= kX + 110) col = 1;
        else return program_.Beep();
        if (y < kY - 10 || y > kY + 410) return;
        for (int row = 0; row < 13; ++row) {
            if (y < kY + 20 + 30 * row || y > kY + 40 + 30 * row) continue;
            int i = 13 * col + row;
            result_ = std::string(1, static_cast<char>('A' + i));
            // A missing drive's button is drawn greyed and does nothing.
            if (Available(i)) Pick(i);
            return;
        }
    }

    void Pick(int i) {
        result_ = std::string(1, static_cast<char>('A' + i));
        ButtonBox b = DriveButton(i);
        FlashButton(program_, b.x1, b.y1, b.x2, b.y2);
        dos::SelectDrive(program_, i);
        std::string path = result_ + ":\\" + dos::CurrentDirectory(program_);
        if (path.back() != '\\') path += '\\';
        program_.Values().currentPath = path;
        chooser_.ReadDirectory();
        chooser_.DrawPathText();
        chooser_.DrawRows();
        done_ = true;
    }

    Program& program_;
    FileChooser& chooser_;
    std::string result_;
    bool done_ = false;
};

}  // namespace

std::string ChooserDriveSelector(Program& program, FileChooser& chooser) { return Selector(program, chooser).Run(); }

}  // namespace ravelton
