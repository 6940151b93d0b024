#include "app/help_viewer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/help_text.h"
#include "app/program.h"
#include "platform/screen/screen_layer.h"
#include "ui/chirp.h"
#include "ui/colours.h"
#include "ui/scan_codes.h"

namespace ravelton {
namespace {

using platform::ScrollBar;
using platform::UiEvent;

constexpr int kWindow = 1;
constexpr int kColumnLimit = 77;  // LeftColumn runs from 0 to here

enum class Action { Close, LineUp, LineDown, ColumnLeft, ColumnRight, PageUp, PageDown, PageLeft, PageRight, First, Last };

struct KeyAction {
    std::uint16_t keyWord;
    Action action;
};
// Decided on the whole key word.
constexpr KeyAction kKeys[] = {
    {scan::kEscWord, Action::Close},
    {scan::Word(scan::kAltF4), Action::Close},
    {scan::Word(scan::kUp), Action::LineUp},
    {scan::Word(scan::kDown), Action::LineDown},
    {scan::Word(scan::kLeft), Action::ColumnLeft},
    {scan::Word(scan::kRight), Action::ColumnRight},
    {scan::Word(scan::kPageUp), Action::PageUp},
    {scan::Word(scan::kPageDown), Action::PageDown},
    {scan::Word(scan::kHome), Action::First},
    {scan::Word(scan::kEnd), Action::Last},
};

struct EventAction {
    int kind;
    Action action;
};
constexpr EventAction kEvents[] = {
    {UiEvent::CloseBox, Action::Close},       {UiEvent::UpArrow, Action::LineUp},         {UiEvent::DownArrow, Action::LineDown},
    {UiEvent::LeftArrow, Action::ColumnLeft}, {UiEvent::RightArrow, Action::ColumnRight}, {UiEvent::PageAbove, Action::PageUp},
    {UiEvent::PageBelow, Action::PageDown},   {UiEvent::PageLeft, Action::PageLeft},      {UiEvent::PageRight, Action::PageRight},
};

// The viewer's state, made anew at every use.
struct HelpState {
    std::vector<std::string> helpLines;
    int helpLineCount = 0;
    int topLine = 0;
    int leftColumn = 1;
    int verticalSlider = 0, horizontalSlider = 0;
    bool helpDone = false;
};

class Viewer {
public:
    Viewer(Program& program, std::vector<std::string> lines);
    void Run();

private:
    void DrawText();
    void Apply(Action action);
    void DragTo(int thousandths);
    void Scrolled();
    int LastLine() const { return std::max(state_.helpLineCount - 1, 0); }  // an empty text stays at 0

    Program& program_;
    platform::ScreenLayer& screen_;
    HelpState state_;
};

Viewer::Viewer(Program& program, std::vector<std::string> lines) : program_(program), screen_(program.Screen()) {
    state_.helpLineCount = static_cast<int>(lines.size());
    state_.helpLines = std::move(lines);
    state_.helpLines.resize(kHelpTableSize);
}

void Viewer::DrawText() {
    screen_.SetFontHeight(kSmallTextHeight);
    screen_.SetColours(kBlack, kDarkGrey);
    screen_.ClearWorkArea(kWindow);
    const int height = screen_.WorkAreaHeight(kWindow);
    const auto width = static_cast<std::size_t>(std::max(screen_.WorkAreaWidth(kWindow) / 8 - 1, 0));
    const auto from = static_cast<std::size_t>(std::max(state_.leftColumn, 1) - 1);
    int y = 16;
    int k = state_.topLine;
    for (;;) {
        // Rows past the end of the text stay empty.
        if (k < state_.helpLineCount) {
            const std::string& line = state_.helpLines[static_cast<std::size_t>(k)];
            if (from < line.size()) screen_.DrawText(4, y, std::string_view(line).substr(from, width));
        }
        y += kSmallTextHeight;
        ++k;
        if (y > height || k == state_.helpLineCount - 1 || k >= state_.helpLineCount) break;
    }
}

void Viewer::Apply(Action action) {
    int& top = state_.topLine;
    int& left = state_.leftColumn;
    bool vertical = true;
    switch (action) {
        case Action::Close: state_.helpDone = true; return;
        case Action::LineUp: top = std::max(top - 1, 0); break;
        case Action::LineDown: top = std::min(top + 1, LastLine()); break;
        case Action::PageUp: top = std::max(top - kHelpPageStep, 0); break;
        case Action::PageDown: top = std::min(top + kHelpPageStep, LastLine()); break;
        case Action::First: top = 0; break;
        case Action::Last: top = LastLine(); break;
        case Action::ColumnLeft: left = std::max(left - 1, 0), vertical = false; break;
        case Action::ColumnRight: left = std::min(left + 1, kColumnLimit), vertical = false; break;
        case Action::PageLeft: left = std::max(left - kHelpSidewaysStep, 0), vertical = false; break;
        case Action::PageRight: left = std::min(left + kHelpSidewaysStep, kColumnLimit), vertical = false; break;
    }
    if (vertical)
        state_.verticalSlider =
            state_.helpLineCount == 0 ? 0 : static_cast<int>(static_cast<double>(top) / state_.helpLineCount * 1000);
    else state_.horizontalSlider = static_cast<int>(static_cast<double>(left) / kHelpTextWidth * 1000);
    Scrolled();
}

void Viewer::DragTo(int p) {
    double line = std::min<double>(state_.helpLineCount - 1, static_cast<double>(p) * state_.helpLineCount / 1000);
    state_.topLine = std::max(static_cast<int>(line), 0);
    state_.verticalSlider = p;
    Scrolled();
}

// After every scroll key or message, also one that changed nothing.
void Viewer::Scrolled() {
    DrawText();
    screen_.SetSliderPosition(kWindow, ScrollBar::Vertical, state_.verticalSlider);
    // The horizontal slider shows the column too, and a drag of it springs back.
    screen_.SetSliderPosition(kWindow, ScrollBar::Horizontal, state_.horizontalSlider);
}

void Viewer::Run() {
    screen_.OpenWindow(kWindow, 1, 20, 638, 458);
    screen_.SetWindowTitle(kWindow, program_.Values().programTitle + " for DOS");
    const int rows = screen_.WorkAreaHeight(kWindow) / kSmallTextHeight;
    const int columns = screen_.WorkAreaWidth(kWindow) / 8;
    int verticalSize =
        state_.helpLineCount == 0 ? 1000 : static_cast<int>(static_cast<double>(rows - 1) / state_.helpLineCount * 1000);
    screen_.SetSliderSize(kWindow, ScrollBar::Vertical, std::clamp(verticalSize, 0, 1000));
    screen_.SetSliderSize(kWindow, ScrollBar::Horizontal,
                          std::clamp(static_cast<int>(static_cast<double>(columns) / kHelpTextWidth * 1000), 0, 1000));
    screen_.SetSliderPosition(kWindow, ScrollBar::Vertical, 0);
    screen_.SetSliderPosition(kWindow, ScrollBar::Horizontal, 0);
    DrawText();

    while (!state_.helpDone) {
        UiEvent event = screen_.PollEvent();
        if (event.kind == UiEvent::MouseDown && event.value == 2) state_.helpDone = true;
        if (event.kind == UiEvent::KeyPress) {
            for (const KeyAction& k : kKeys)
                if (k.keyWord == event.value) Apply(k.action);
        } else if (event.kind == UiEvent::VerticalDragged) {
            DragTo(event.value);
        } else if (event.kind == UiEvent::HorizontalDragged) {
            Scrolled();
        } else {
            for (const EventAction& e : kEvents)
                if (e.kind == event.kind) Apply(e.action);
        }
        // Only a mouse event leaves a button to wait for; after a key, the wait would take the
        // next click for itself.
        bool byMouse = event.kind == UiEvent::MouseDown || event.kind == UiEvent::CloseBox || event.kind >= UiEvent::UpArrow;
        while (byMouse && screen_.MouseButtons() != 0) {}
    }

    screen_.CloseWindow(kWindow);
    program_.RebuildMenuBar();
    screen_.UseWholeScreen();
    screen_.ClearDesktop();
    screen_.SetFontHeight(16);
}

}  // namespace

void HelpViewer(Program& program) {
    if (!FindHelpFile(program)) {
        program.Beep();
        program.Alert(3, "||RAVELTON.DOC must be|in the same directory!", 1, "_Abort");
        return;
    }
    Chirp(program.Pc());
    std::optional<std::vector<std::string>> lines = ReadHelpFile(program);
    if (!lines) {
        program.Beep();
        program.Alert(3, "||RAVELTON.DOC must be|in the same directory!", 1, "_Abort");
        return;
    }
    Viewer viewer(program, std::move(*lines));
    viewer.Run();
}

}  // namespace ravelton
