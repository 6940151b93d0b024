#include "hexedit/editor_input.h"

#include "hexedit/editor_window.h"
#include "ui/scan_codes.h"

namespace ravelton {
namespace {

using namespace window;

struct KeyEntry {
    std::uint8_t scan;
    EditorCommand command;
};

constexpr KeyEntry kKeys[] = {
    {scan::kEsc, EditorCommand::Close},    {scan::kW, EditorCommand::Write},           {scan::kP, EditorCommand::Print},
    {scan::kG, EditorCommand::Goto},       {scan::kC, EditorCommand::Convert},         {scan::kHome, EditorCommand::Home},
    {scan::kUp, EditorCommand::RowUp},     {scan::kPageUp, EditorCommand::PageUp},     {scan::kEnd, EditorCommand::End},
    {scan::kDown, EditorCommand::RowDown}, {scan::kPageDown, EditorCommand::PageDown}, {scan::kF, EditorCommand::Find},
    {scan::kF3, EditorCommand::FindNext},
};

struct BarEntry {
    EditorButton button;
    EditorCommand command;
};

// Tested in this order; PgDn before PgUp.
constexpr BarEntry kBar[] = {
    {EditorButton::PageDown, EditorCommand::PageDown}, {EditorButton::PageUp, EditorCommand::PageUp},
    {EditorButton::Goto, EditorCommand::Goto},         {EditorButton::Print, EditorCommand::Print},
    {EditorButton::Write, EditorCommand::Write},       {EditorButton::Convert, EditorCommand::Convert},
};

EditorAction OnButton(EditorCommand command, EditorButton button, int x, int y) { return {command, button, x, y}; }

}  // namespace

std::optional<EditorCommand> KeyCommand(std::uint8_t scan) {
    for (const KeyEntry& k : kKeys)
        if (k.scan == scan) return k.command;
    return std::nullopt;
}

MouseOutcome MouseCommand(int x, int y, int buttons) {
    if (buttons == 2) return {OnButton(EditorCommand::Close, EditorButton::CloseBox, x, y)};
    if (buttons != 1) return {};
    if (x >= kX1 && x <= kX1 + 20 && y >= kY1 - 22 && y <= kY1 - 2)
        return {OnButton(EditorCommand::Close, EditorButton::CloseBox, x, y)};
    if (x >= kX2 + 2 && x <= kX2 + 22) {
        if (y >= kY2 - 22 && y <= kY2) return {OnButton(EditorCommand::RowDown, EditorButton::RowDown, x, y)};
        if (y >= kY1 && y <= kY1 + 22) return {OnButton(EditorCommand::RowUp, EditorButton::RowUp, x, y)};
        if (y > kMiddle && y <= kY2 - 22) return {OnButton(EditorCommand::StepDown, EditorButton::StepDown, x, y)};
        if (y >= kY1 + 22 && y < kMiddle) return {OnButton(EditorCommand::StepUp, EditorButton::StepUp, x, y)};
        return {};
    }
    if (y >= kY1 + 6 && y < kY1 + 390) {
        if (x >= kX1 + 76 && x < kX1 + 460) return {EditorAction{EditorCommand::EditHex, std::nullopt, x, y}, true};
        if (x >= kX1 + 472 && x < kX1 + 600) return {EditorAction{EditorCommand::EditChar, std::nullopt, x, y}, true};
        return {std::nullopt, true};
    }
    if (y >= kY2 + 4 && y <= kY2 + 38) {
        for (const BarEntry& b : kBar) {
            Rect r = ButtonRect(b.button);
            if (x >= r.x1 && x <= r.x2) return {OnButton(b.command, b.button, x, y)};
        }
    }
    return {};
}

}  // namespace ravelton
