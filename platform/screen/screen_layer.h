#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/registers.h"

namespace ravelton::platform {

class ScreenMachine;
class Vga;
class ScreenWindow;

enum class GraphMode { Replace = 1, Or = 2, Xor = 3, And = 4 };
enum class DateFormat { MonthDayYear, DayMonthYear, YearMonthDay };

// What the event poll saw.
struct UiEvent {
    enum Kind {
        None = 0,
        MenuPick = 1,
        KeyPress = 2,
        MouseDown = 3,
        CloseBox = 4,
        // A window's scroll messages: its arrows, the page areas beside its sliders, a slider dragged.
        UpArrow = 7,
        DownArrow = 8,
        LeftArrow = 9,
        RightArrow = 10,
        PageAbove = 11,
        PageBelow = 12,
        PageLeft = 13,
        PageRight = 14,
        VerticalDragged = 15,
        HorizontalDragged = 16,
    };
    int kind = None;
    int value = 0;  // menu entry, BIOS key word, mouse buttons, or slider position in thousandths
};

enum class ScrollBar { Vertical, Horizontal };

// A rectangle of the frame kept so that a widget can put back what it covered.
struct SavedArea {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    std::vector<std::uint8_t> pixels;
};

// The screen, keyboard and mouse layer: text and simple graphics at pixel positions, alert
// boxes, the pull-down menu bar and the event poll.
class ScreenLayer {
public:
    static constexpr int kBarHeight = 20;  // the menu bar covers rows 0..19

    explicit ScreenLayer(ScreenMachine& machine);
    ~ScreenLayer();

    // The display adapter's class: 3 when the video BIOS answers the EGA information call.
    int AdapterClass();
    int ScreenWidth() const { return 640; }
    int ScreenHeight() const { return 480; }

    // Drawing state.
    void SetColours(int foreground, int background) {
        foreground_ = foreground & 15;
        background_ = background & 15;
    }
    void SetAttribute(int attribute) { SetColours(attribute >> 4, attribute & 15); }
    int Foreground() const { return foreground_; }
    int Background() const { return background_; }
    void SetGraphMode(GraphMode mode) { mode_ = mode; }
    GraphMode Mode() const { return mode_; }
    void SetFontHeight(int height) { fontHeight_ = (height == 8 || height == 14) ? height : 16; }
    int FontHeight() const { return fontHeight_; }
    void SetBold(bool on) { bold_ = on; }

    // Drawing, relative to the current drawing origin and inside the current drawing area, in
    // the current colours and graph mode.
    void DrawText(int x, int y, std::string_view text);
    void DrawPoint(int x, int y);
    void DrawLine(int x1, int y1, int x2, int y2);
    void FillBox(int x1, int y1, int x2, int y2);
    void SetDrawingOrigin(int x, int y) {
        originX_ = x;
        originY_ = y;
    }
    // Drawing goes only inside the box (absolute, corners inclusive), with its top-left corner as origin.
    void SetDrawingArea(int x1, int y1, int x2, int y2);
    void UseWholeScreen() { SetDrawingArea(0, 0, 639, 479); }

    // Widgets.
    int AlertBox(int icon, std::string_view text, int defaultButton, std::string_view buttons);
    void BuildMenuBar(std::span<const std::string> table);
    void RemoveMenuBar();
    void DrawMenuBar();
    void ClearDesktop();
    void SetUiColour(int entry, int first, int second);

    // Windows with a title bar, a close box and two scroll bars. Opening one makes its work area
    // the drawing area; clicks on its parts come from PollEvent as the window events.
    void OpenWindow(int number, int x, int y, int width, int height);
    void SetWindowTitle(int number, std::string_view title);
    int WorkAreaWidth(int number) const;
    int WorkAreaHeight(int number) const;
    void SetSliderSize(int number, ScrollBar bar, int thousandths);
    void SetSliderPosition(int number, ScrollBar bar, int thousandths);
    void ClearWorkArea(int number);  // in the background colour
    void CloseWindow(int number);

    // Input.
    UiEvent PollEvent();
    // The main loop's form: the registered routines get menu picks and key presses.
    void SetMenuRoutine(std::function<void(int)> routine) { menuRoutine_ = std::move(routine); }
    void SetKeyRoutine(std::function<void(std::uint16_t)> routine) { keyRoutine_ = std::move(routine); }
    // One poll of the main loop. A quit the user asked for (window closed, terminal signal)
    // reaches the key routine as Alt+F4, so the program ends through its own Exit.
    void PollAndDispatch();
    // The program says whether it holds unwritten changes, and gives its question about losing
    // them (true: lose them), which a close of the window asks first, at the wait it came in.
    void SetUnsavedWork(std::function<bool()> query, std::function<bool()> loseThem) {
        unsavedWorkQuery_ = std::move(query);
        loseChangesQuestion_ = std::move(loseThem);
    }
    bool UnsavedWork() const { return unsavedWorkQuery_ && unsavedWorkQuery_(); }
    bool AskToLoseChanges() { return !loseChangesQuestion_ || loseChangesQuestion_(); }
    // True while the main loop's poll runs: a quit then goes to its key routine; anywhere else
    // the machine ends the run at once.
    bool TakesQuit() const { return inMainPoll_ && keyRoutine_ != nullptr; }
    std::string ReadKey();
    // The next key word from the BIOS if one is waiting (no idle call first).
    std::optional<std::uint16_t> TakeKeyWord();
    std::uint16_t PollKeyWord();
    void DiscardKeys();
    void Beep();
    void IdleCall();
    // The trace's line for a find in an editor: the pattern as typed and what came of it.
    void LogFind(std::string_view pattern, std::string_view outcome);

    // Mouse.
    int MouseButtons();
    int MouseX() const;
    int MouseY() const;
    void ShowPointer();
    void HidePointer();
    void SetPointerShape(int shape);

    // Date and time as the status line shows them.
    void SetDateFormat(DateFormat format) { dateFormat_ = format; }
    std::string DateText();
    std::string TimeText();

    // For the widgets.
    SavedArea Save(int x1, int y1, int x2, int y2) const;
    void Restore(const SavedArea& area);
    void Plot(int x, int y, int colour);  // absolute, replace
    // Absolute, replace, in the widgets' own 8x16 font whatever the program set.
    void Text(int x, int y, std::string_view text, int foreground, int background, bool bold = false);
    struct Colours {
        int first, second;
    };
    Colours UiColour(int entry) const { return uiColours_[static_cast<std::size_t>(entry % 9)]; }
    ScreenMachine& TheMachine() { return machine_; }
    void Call(std::uint8_t number, Registers& regs);

private:
    struct MenuItem {
        int index;         // entry number in the table
        std::string text;  // as given
        bool separator = false, disabled = false;
    };
    struct MenuTitle {
        int index;
        std::string text;
        int x = 0, width = 0;
        std::vector<MenuItem> items;
    };
    int RunMenu(int title, bool byMouse);              // the picked entry or -1
    std::optional<UiEvent> WindowPress(int x, int y);  // a left press on a window's parts

    void DrawGlyph(int x, int y, std::uint8_t code);
    template <typename Combine>
    void CellRows(Vga& vga, int x, int top, std::span<const std::uint8_t> rows, Combine combine);
    void PutPixel(int x, int y, int colour);

    ScreenMachine& machine_;
    int foreground_ = 15, background_ = 0;
    GraphMode mode_ = GraphMode::Replace;
    int fontHeight_ = 16;
    bool bold_ = false;
    int originX_ = 0, originY_ = 0;
    int clipX1_ = 0, clipY1_ = 0, clipX2_ = 639, clipY2_ = 479;
    std::map<int, std::unique_ptr<ScreenWindow>> windows_;
    std::array<Colours, 9> uiColours_{};
    std::vector<MenuTitle> menu_;
    bool menuBuilt_ = false;
    bool pointerShown_ = false;
    std::function<void(int)> menuRoutine_;
    std::function<void(std::uint16_t)> keyRoutine_;
    std::function<bool()> unsavedWorkQuery_;
    std::function<bool()> loseChangesQuestion_;
    bool inMainPoll_ = false;
    DateFormat dateFormat_ = DateFormat::MonthDayYear;
    friend class MenuSession;
};

}  // namespace ravelton::platform
