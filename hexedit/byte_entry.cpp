#include <string>

#include "app/program.h"
#include "hexedit/editing.h"
#include "hexedit/editor_window.h"
#include "platform/screen/screen_layer.h"
#include "ui/check_range.h"
#include "ui/colours.h"
#include "ui/line_input.h"
#include "ui/numbers.h"

namespace ravelton {

using namespace window;

std::string InfoAreaEntry(Program& program, std::string_view prompt, int x, int maxLength, InputFilter filter) {
    LineInputState& in = program.Input();
    in.inputPrompt = std::string(prompt);
    in.inputX = x;
    in.inputY = kInfoY;
    in.inputMaxLen = maxLength;
    in.inputFilter = filter;
    in.inputText.clear();
    return LineInput(program.Ui());
}

void ByteEntry(Program& program, bool byValue, int x, int y) {
    EditBuffer& buffer = program.Editor();
    int column = byValue ? (x - kX1 - 76) / 24 : (x - kX1 - 472) / 8;
    int row = (y - kY1 - 6) / 12;
    if (column < 0 || column > 15 || row < 0 || row > 31) return;
    auto index = static_cast<std::size_t>(row * 16 + column);
    std::uint8_t old = buffer.page[index];

    platform::ScreenLayer& screen = program.Screen();
    screen.SetGraphMode(platform::GraphMode::Replace);
    screen.SetColours(kWhite, kBlack);
    DrawDumpCell(screen, static_cast<int>(index), old);

    if (byValue) {
        std::string text = InfoAreaEntry(program, "New Value: ", kInfoX, 3, InputFilter::Hex);
        if (CheckRange(program.Ui(), text, 0, 255, TrailingText::Refused)) {
            buffer.page[index] = static_cast<std::uint8_t>(TruncToInt32(TextValue(text)));
            buffer.modifiedFlag = true;
        }
    } else {
        std::string text = InfoAreaEntry(program, "New CHR$: ", kInfoX, 1, InputFilter::Printable);
        if (!text.empty()) {
            buffer.page[index] = static_cast<std::uint8_t>(text[0]);
            buffer.modifiedFlag = true;
        }
    }
}

}  // namespace ravelton
