#pragma once
#include <cstdint>
#include <string_view>

#include "hexedit/editor_command.h"

namespace ravelton {

class Program;
namespace platform {
class ScreenLayer;
}

// The editor window's frame: the dump panel's corners, and what lies around them.
namespace window {
inline constexpr int kX1 = 0, kY1 = 22, kX2 = 616, kY2 = 420;
inline constexpr int kMiddle = kY1 + (kY2 - kY1) / 2;        // 221
inline constexpr int kInfoX = kX1 + 488, kInfoY = kY2 + 28;  // prompts in the info area
}  // namespace window

struct Rect {
    int x1, y1, x2, y2;
    bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

Rect ButtonRect(EditorButton button);

void DrawEditorWindow(Program& program, std::string_view title);
void DrawDump(Program& program);
// Byte `index` of the page (0..511) as the dump shows it, hex and character, in the colours and
// mode set.
void DrawDumpCell(platform::ScreenLayer& screen, int index, std::uint8_t b);
void DrawStatusText(Program& program, std::string_view text);

}  // namespace ravelton
