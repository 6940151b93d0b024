#include "files/file_chooser.h"

#include <algorithm>

#include "app/program.h"
#include "files/chooser_drives.h"
#include "files/program_info.h"
#include "platform/pc.h"
#include "platform/screen/screen_layer.h"
#include "ui/colours.h"
#include "ui/data_segment.h"
#include "ui/dos_calls.h"
#include "ui/dos_memory.h"
#include "ui/drawing.h"
#include "ui/pause.h"
#include "ui/scan_codes.h"

namespace ravelton {
namespace {

// The window for the frame left 2, top 32, list right 186, list bottom 432, worked out.
constexpr int kRows = 24;
constexpr int kRowX = 10, kFirstRowY = 69, kRowStep = 16;
constexpr int kShownColumns = 22;
constexpr int kPathX = 30, kPathY = 50;
constexpr std::uint16_t kAllAttributes = 0x3F;
constexpr std::uint32_t kShiftFlags = 0x417;
constexpr std::size_t kLongestPath = 128;  // with "*.*" and the zero byte

struct Box {
    int x1, y1, x2, y2;
};
constexpr Box kTitleFrame{2, 12, 208, 31}, kListPanel{2, 51, 186, 439}, kPathBar{24, 32, 208, 50}, kCloseBox{2, 32, 24, 50},
    kPageUpButton{187, 75, 209, 245}, kPageDownButton{187, 245, 209, 415}, kLineUpButton{187, 51, 209, 73},
    kLineDownButton{187, 417, 209, 439};

struct KeyAction {
    std::uint8_t scan;
    void (FileChooser::*action)();
};

std::string ShownPath(const std::string& path) {
    if (path.size() > 22) return path.substr(0, 3) + "..." + path.substr(path.size() - 16);
    return path + std::string(22 - path.size(), ' ');
}

FoundEntry ReadFound(Program& program) {
    std::uint32_t at = dos::DataAddress(program.Pc(), data::kFindArea);
    auto word = [&](std::uint32_t i) { return dos::GetWord(program.Pc(), at + i); };
    FoundEntry found;
    found.attribute = program.Pc().ReadMemory(at + 21);
    found.time = word(22);
    found.date = word(24);
    found.size = word(26) | (std::uint32_t{word(28)} << 16);
    found.name = dos::GetText(program.Pc(), at + 30, 13);
    return found;
}

}  // namespace

FileChooser::FileChooser(Program& program, ChooserMode mode, std::string_view title)
    : program_(program), mode_(mode), title_(title) {}

int& FileChooser::SelectedRow() { return program_.Chooser().selectedRow; }

void FileChooser::Run() {
    done_ = false;
    program_.Chooser().chosenName.clear();
    DrawWindow();
    ReadDirectory();
    DrawPathText();
    DrawRows();
    platform::ScreenLayer& screen = program_.Screen();
    while (!done_) {
        if (std::uint16_t word = PollKey()) HandleKey(static_cast<std::uint8_t>(word >> 8));
        if (done_) break;
        int buttons = screen.MouseButtons();
        int x = screen.MouseX(), y = screen.MouseY();
        modifiers_ = program_.Pc().ReadMemory(kShiftFlags) & 0xFF;
        if (buttons == 1) HandleClick(x, y);
        else if (buttons == 2) Cancel();
    }
    screen.ClearDesktop();
}

std::uint16_t FileChooser::PollKey() {
    program_.Screen().IdleCall();
    platform::Registers peek;
    peek.setAh(0x01);
    if (program_.Service(0x16, peek).zero()) return 0;
    // The modifiers held with the key, read before the key is taken and they may be let go.
    modifiers_ = program_.Pc().ReadMemory(kShiftFlags) & 0xFF;
    // Taken at once: the look above has already found it.
    platform::Registers take;
    take.setAh(0x00);
    return program_.Service(0x16, take).ax;
}

void FileChooser::ReadDirectory() {
    table_.clear();
    table_.reserve(kChooserTableSize);
    entryCount_ = 0;
    listTop_ = 0;
    dos::SetDta(program_.Pc(), data::kFindArea);
    dos::PutText(program_.Pc(), dos::DataAddress(program_.Pc(), data::kFindPattern), program_.Chooser().currentPath + "*.*");
    // A failed call ends the listing: no more files, or a path or drive that cannot be read.
    for (DosResult r = dos::FindFirst(program_.Pc(), data::kFindPattern, kAllAttributes); r.ok;
         r = dos::FindNext(program_.Pc())) {
        ChooserEntry entry;
        if (!MakeEntry(ReadFound(program_), entry)) continue;
        table_.push_back(std::move(entry));
        // A fuller directory is shown as far as the table reaches.
        if (table_.size() == kChooserTableSize) break;
    }
    MarkSameNames(table_);
    entryCount_ = static_cast<int>(table_.size());
    FinishTable(table_);
}

void FileChooser::DrawWindow() {
    platform::ScreenLayer& screen = program_.Screen();
    DrawEtchedFrame(screen, kTitleFrame.x1, kTitleFrame.y1, kTitleFrame.x2, kTitleFrame.y2);
    screen.SetColours(kRed, kBlack);
    screen.DrawText(105 - 4 * static_cast<int>(title_.size()), 30, title_);
    DrawPanel(screen, kListPanel.x1, kListPanel.y1, kListPanel.x2, kListPanel.y2, kLightGrey);
    DrawEtchedFrame(screen, kPathBar.x1, kPathBar.y1, kPathBar.x2, kPathBar.y2);
    struct Button {
        const char* label;
        Box box;
    };
    static constexpr Button kButtons[] = {
        {"*", kCloseBox}, {"Up", kPageUpButton}, {"Dn", kPageDownButton}, {"\x1E", kLineUpButton}, {"\x1F", kLineDownButton}};
    for (const Button& b : kButtons)
        DrawButton(program_.Ui(), b.label, b.box.x1, b.box.y1, b.box.x2, b.box.y2, false, kLightGrey);
}

void FileChooser::DrawPathText() {
    program_.Screen().SetColours(kYellow, kBlack);
    program_.Screen().DrawText(kPathX, kPathY, ShownPath(program_.Chooser().currentPath));
}

void FileChooser::DrawRow(int row, bool highlighted) {
    auto index = static_cast<std::size_t>(listTop_ + row);
    std::string text = index < table_.size() ? table_[index].line.substr(0, kShownColumns) : std::string();
    text.resize(kShownColumns, ' ');
    platform::ScreenLayer& screen = program_.Screen();
    if (highlighted) screen.SetColours(kLightGrey, kBlack);
    else screen.SetColours(kBlack, kLightGrey);
    screen.DrawText(kRowX, kFirstRowY + kRowStep * row, text);
}

void FileChooser::DrawRows() {
    for (int r = 0; r < kRows; ++r) DrawRow(r, false);
    DrawRow(SelectedRow(), true);
}

void FileChooser::Flash(Area area) {
    static constexpr Box kBoxes[] = {kCloseBox, kPathBar, kPageUpButton, kPageDownButton, kLineUpButton, kLineDownButton};
    const Box& b = kBoxes[static_cast<int>(area)];
    FlashButton(program_.Pc(), b.x1, b.y1, b.x2, b.y2);
}

void FileChooser::HandleKey(std::uint8_t scan) {
    static constexpr KeyAction kKeys[] = {
        {scan::kEsc, &FileChooser::Cancel},   {scan::kTab, &FileChooser::OpenDrives}, {scan::kEnter, &FileChooser::Choose},
        {scan::kHome, &FileChooser::Home},    {scan::kUp, &FileChooser::LineUp},      {scan::kPageUp, &FileChooser::PageUp},
        {scan::kEnd, &FileChooser::End},      {scan::kDown, &FileChooser::LineDown},  {scan::kPageDown, &FileChooser::PageDown},
        {scan::kAltF4, &FileChooser::Cancel},
    };
    for (const KeyAction& k : kKeys)
        if (k.scan == scan) return (this->*k.action)();
}

void FileChooser::HandleClick(int x, int y) {
    DrawRow(SelectedRow(), false);
    platform::ScreenLayer& screen = program_.Screen();
    while (screen.MouseButtons() != 0) {}
    if (x >= 2 && x <= 24 && y >= 32 && y <= 50) return Cancel();
    if (x > 24 && x <= 208 && y > 32 && y <= 50) return OpenDrives();
    if (x > 186 && x <= 209) {
        if (y >= 417 && y <= 439) return LineDown();
        if (y >= 51 && y <= 73) return LineUp();
        if (y > 245 && y <= 415) return PageDown();
        if (y >= 75 && y <= 245) return PageUp();
        return;
    }
    if (x >= 3 && x <= 185 && y >= 52 && y <= 435) {
        SelectedRow() = (y - 52) / 16;
        Choose();
    }
}

void FileChooser::Cancel() {
    Flash(Area::CloseBox);
    program_.Chooser().chosenName.clear();
    done_ = true;
}

void FileChooser::OpenDrives() {
    Flash(Area::PathBar);
    ChooserDriveSelector(program_, *this);
}

void FileChooser::LineDown() {
    Flash(Area::LineDown);
    int& row = SelectedRow();
    row += 1;
    if (row > kRows - 1) {
        row = kRows - 1;
        if (listTop_ + kRows < entryCount_) ++listTop_;
    }
    // A short list stops at its last entry; an empty one keeps row 0.
    if (entryCount_ < kRows) row = std::max(0, std::min(row, entryCount_ - 1));
    DrawRows();
}

void FileChooser::LineUp() {
    Flash(Area::LineUp);
    int& row = SelectedRow();
    row -= 1;
    if (row < 0) {
        row = 0;
        if (listTop_ > 0) --listTop_;
    }
    DrawRows();
}

void FileChooser::PageDown() {
    Flash(Area::PageDown);
    if (entryCount_ > kRows - 1) {
        listTop_ += kRows - 1;
        if (listTop_ > entryCount_ - kRows) {
            listTop_ = entryCount_ - kRows;
            program_.Beep();
        }
    } else {
        SelectedRow() = std::max(0, entryCount_ - 1);
    }
    DrawRows();
}

void FileChooser::PageUp() {
    Flash(Area::PageUp);
    if (entryCount_ > kRows - 1) listTop_ -= kRows - 1;
    if (listTop_ <= 0) {
        listTop_ = 0;
        SelectedRow() = 0;
        program_.Beep();
    }
    DrawRows();
}

void FileChooser::Home() {
    listTop_ = 0;
    SelectedRow() = 0;
    DrawRows();
}

void FileChooser::End() {
    listTop_ = std::max(0, entryCount_ - kRows);
    SelectedRow() = entryCount_ > kRows - 1 ? kRows - 1 : std::max(0, entryCount_ - 1);
    DrawRows();
}

void FileChooser::Choose() {
    int row = SelectedRow();
    auto index = static_cast<std::size_t>(listTop_ + row);
    const ChooserEntry& entry = table_[std::min(index, table_.size() - 1)];
    std::string& path = program_.Chooser().currentPath;
    if (index < table_.size() && entry.line.starts_with("..")) {
        SelectedRow() = 0;
        std::string parent = path.substr(0, path.size() - 1);
        std::size_t slash = parent.rfind('\\');
        if (slash != std::string::npos) path = parent.substr(0, slash + 1);
        ReadDirectory();
        DrawPathText();
        DrawRows();
        return;
    }
    if (static_cast<int>(index) >= entryCount_) {
        program_.Beep();
        DrawRow(row, true);
        return;
    }
    if (entry.attribute & kDirectoryBit) {
        if ((modifiers_ & 0x0F) != 0) return Picked(entry, true);
        if (entry.fault != NameFault::None) return Unopenable(entry);
        std::string deeper = path + EntryName(entry.line) + "\\";
        // DOS takes paths of up to 128 bytes; a deeper one could not be listed or left again.
        if (deeper.size() + 3 >= kLongestPath) {
            program_.Beep();
            DrawRow(row, true);
            return;
        }
        SelectedRow() = 0;
        path = deeper;
        ReadDirectory();
        DrawPathText();
        DrawRows();
        return;
    }
    // Info reads only the row; the file editor opens the file by the row's name.
    if (mode_ == ChooserMode::Pick && entry.fault != NameFault::None) return Unopenable(entry);
    Picked(entry, false);
}

// A row DOS cannot open by its name: the user is told why, and picks again.
void FileChooser::Unopenable(const ChooserEntry& entry) {
    DrawRow(SelectedRow(), true);
    program_.Beep();
    program_.Alert(3, NameFaultText(entry.fault, entry.found), 1, "_OK!");
}

void FileChooser::Picked(const ChooserEntry& entry, bool directory) {
    DrawRow(SelectedRow(), true);
    Pause(program_.Pc(), 9);
    program_.Screen().ClearDesktop();
    std::string name = EntryName(entry.line);
    if (mode_ == ChooserMode::Info) ProgramInfoPanel(program_, entry, name);
    else program_.Chooser().chosenName = directory ? std::string() : name;
    done_ = true;
}

}  // namespace ravelton
