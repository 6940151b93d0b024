#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace ravelton::platform {

// An 80x25 terminal in code page 437 and the sixteen VGA colours: it takes the host program's
// output, keeps the screen, and turns BIOS key words into what a terminal sends for them.
class TerminalScreen {
public:
    static constexpr int kRows = 25, kColumns = 80;
    struct Cell {
        std::uint8_t character = ' ';
        std::uint8_t attribute = 0x07;  // background * 16 + foreground, as in the text buffer
    };
    struct Cursor {
        int row = 0, column = 0;
        bool visible = true;
    };

    TerminalScreen();
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // Starts from a text screen as it stands (row by row, kRows * kColumns cells).
    void Seed(const std::vector<Cell>& cells, int cursorRow, int cursorColumn);
    void Feed(std::string_view hostOutput);
    // A key from the BIOS buffer with the shift state it was typed with.
    void Key(std::uint16_t keyWord, std::uint8_t shiftFlags);
    // What goes to the host program: typed keys and answers to its queries.
    std::string TakeReply();
    int TakeBells();

    Cell At(int row, int column) const;
    Cursor CursorAt() const { return cursor_; }

    // For the callbacks.
    void Reply(std::string_view bytes) { reply_.append(bytes); }
    void Bell() { ++bells_; }
    void MoveCursor(int row, int column) { cursor_.row = row, cursor_.column = column; }
    void ShowCursor(bool visible) { cursor_.visible = visible; }

private:
    VTerm* vt_;
    VTermScreen* screen_;
    std::string reply_;
    int bells_ = 0;
    Cursor cursor_;
};

}  // namespace ravelton::platform
