#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/chooser_entry.h"

namespace ravelton {

class Program;

enum class ChooserMode { Pick, Info };

// The modal list of one directory: walks directories and drives and picks an entry. Its
// directory (currentPath) and highlighted row (selectedRow) live in the program's
// ChooserState, so each use starts where the last one ended.
class FileChooser {
public:
    FileChooser(Program& program, ChooserMode mode, std::string_view title);

    // Draws the window, reads the directory and runs until a pick or a cancel; the desktop is
    // cleared at the end. In pick mode chosenName holds the pick ("" when cancelled).
    void Run();

    // Rebuilds the table from currentPath; stops reading at the table's 2001 entries.
    void ReadDirectory();
    void DrawPathText();
    void DrawRows();

    const std::vector<ChooserEntry>& Table() const { return table_; }
    int EntryCount() const { return entryCount_; }
    int ListTop() const { return listTop_; }

private:
    enum class Area { CloseBox, PathBar, PageUp, PageDown, LineUp, LineDown };
    std::uint16_t PollKey();
    void DrawWindow();
    void DrawRow(int row, bool highlighted);
    void Flash(Area area);
    void HandleKey(std::uint8_t scan);
    void HandleClick(int x, int y);
    void Cancel();
    void LineDown();
    void LineUp();
    void PageDown();
    void PageUp();
    void Home();
    void End();
    void Choose();
    void OpenDrives();
    void Picked(const ChooserEntry& entry, bool directory);
    void Unopenable(const ChooserEntry& entry);
    int& SelectedRow();

    Program& program_;
    ChooserMode mode_;
    std::string title_;
    std::vector<ChooserEntry> table_;
    int entryCount_ = 0;
    int listTop_ = 0;
    bool done_ = false;
    int modifiers_ = 0;  // the keyboard shift flags' low byte: right/left Shift, Ctrl, Alt
};

}  // namespace ravelton
