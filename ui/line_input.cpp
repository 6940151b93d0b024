#include "ui/line_input.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>

#include "platform/screen/screen_layer.h"
#include "ui/chirp.h"
#include "ui/colours.h"
#include "ui/ui_context.h"

namespace ravelton {
namespace {

constexpr char kEnter = 13, kBackspace = 8;
constexpr char kPlaceHolder = static_cast<char>(249);
constexpr char kBlockCursor = static_cast<char>(219);
constexpr std::string_view kHexCharacters = "0123456789ABCDEF$";

class Entry {
public:
    friend struct CursorActions;
    explicit Entry(const UiContext& ui) : pc_(ui.pc), in_(ui.input), values_(ui.values) {}

    std::string Run() {
        platform::ScreenLayer& screen = pc_.Screen();
        screen.SetGraphMode(platform::GraphMode::Replace);
        screen.SetColours(kYellow, kBlack);
        in_.editPos = Length() + 1;
        Chirp(pc_);
        DrawField();
        do {
            in_.lastKey = screen.ReadKey();
            if (in_.lastKey.empty() || in_.lastKey == std::string(1, kEnter)) continue;
            if (in_.lastKey.size() == 2) CursorKey(in_.lastKey[1]);
            else if (in_.lastKey[0] == kBackspace) Backspace();
            else if (in_.lastKey == values_.escapeText) Clear();
            else Typed();
            DrawField();
        } while (in_.lastKey != std::string(1, kEnter));
        screen.SetColours(kBlack, screen.Background());
        screen.DrawText(in_.inputX, in_.inputY, std::string(static_cast<std::size_t>(FieldCells()), ' '));
        return in_.inputText;
    }

private:
    std::int32_t Length() const { return static_cast<std::int32_t>(in_.inputText.size()); }
    std::size_t Index() const { return static_cast<std::size_t>(in_.editPos - 1); }
    // The prompt, the longer of text and limit, and the cell after it, where the cursor may rest.
    std::int32_t FieldCells() const {
        return static_cast<std::int32_t>(in_.inputPrompt.size()) + std::max(Length(), in_.inputMaxLen) + 1;
    }

    void CursorKey(char scan);
    void Left() {
        if (in_.editPos == 1) return pc_.Screen().Beep();
        --in_.editPos;
    }
    void Right() {
        if (in_.editPos > in_.inputMaxLen || in_.editPos > Length()) return pc_.Screen().Beep();
        ++in_.editPos;
    }
    void ToggleInsert() {
        in_.insertMode = !in_.insertMode;
        in_.cursorGlyph = in_.insertMode ? "_" : std::string(1, kBlockCursor);
    }
    void Home() {
        if (in_.editPos == 1) return pc_.Screen().Beep();
        in_.editPos = 1;
    }
    void End() {
        if (in_.editPos == Length() + 1) return pc_.Screen().Beep();
        in_.editPos = Length() + 1;
    }
    void Delete() {
        if (in_.editPos > Length()) return pc_.Screen().Beep();
        in_.inputText.erase(Index(), 1);
    }
    void Backspace() {
        if (in_.editPos == 1) return pc_.Screen().Beep();
        --in_.editPos;
        in_.inputText.erase(Index(), 1);
    }
    void Clear() {
        in_.inputText.clear();
        in_.editPos = 1;
    }

    static bool Accepted(InputFilter filter, char ch) {
        auto c = static_cast<unsigned char>(ch);
        switch (filter) {
            case InputFilter::Printable: return c >= 32 && c <= 126;
            case InputFilter::Decimal: return c >= '0' && c <= '9';
            case InputFilter::Hex: return kHexCharacters.find(static_cast<char>(std::toupper(c))) != std::string_view::npos;
            default: return true;
        }
    }
    void Typed() {
        if (!Accepted(in_.inputFilter, in_.lastKey[0])) {
            pc_.Screen().Beep();
            in_.lastKey.clear();
        }
        if (in_.lastKey.empty() || in_.editPos > in_.inputMaxLen) return pc_.Screen().Beep();
        char ch = in_.lastKey[0];
        if (in_.editPos == Length() + 1) {
            in_.inputText.push_back(ch);
        } else if (in_.insertMode) {
            in_.inputText.insert(Index(), 1, ch);
            in_.inputText.resize(std::min(in_.inputText.size(), static_cast<std::size_t>(in_.inputMaxLen)));
        } else {
            in_.inputText[Index()] = ch;
        }
        ++in_.editPos;
    }

    void DrawField() {
        platform::ScreenLayer& screen = pc_.Screen();
        std::string field = in_.inputPrompt + in_.inputText;
        if (Length() < in_.inputMaxLen) field.append(static_cast<std::size_t>(in_.inputMaxLen - Length()), kPlaceHolder);
        // A blank cell after the field: the cursor can rest there and must not leave a trace.
        field.push_back(' ');
        screen.DrawText(in_.inputX, in_.inputY, field);
        screen.SetGraphMode(platform::GraphMode::Xor);
        int cursorX = in_.inputX + 8 * (static_cast<int>(in_.inputPrompt.size()) + in_.editPos - 1);
        screen.DrawText(cursorX, in_.inputY, in_.cursorGlyph);
        screen.SetGraphMode(platform::GraphMode::Replace);
    }

    platform::Pc& pc_;
    LineInputState& in_;
    const UiValues& values_;
};

// What the extended keys do, by their place in CursorKeyLetters: Left, Right, Ins, Home, Up,
// Down, End, Del.
struct CursorActions {
    using Action = void (*)(Entry&);
    static constexpr Action kByPlace[] = {
        [](Entry& e) { e.Left(); }, [](Entry& e) { e.Right(); }, [](Entry& e) { e.ToggleInsert(); }, [](Entry& e) { e.Home(); },
        [](Entry& e) { e.Home(); }, [](Entry& e) { e.End(); },   [](Entry& e) { e.End(); },          [](Entry& e) { e.Delete(); },
    };
};

void Entry::CursorKey(char scan) {
    std::size_t at = values_.cursorKeyLetters.find(scan);
    if (at == std::string::npos || at >= std::size(CursorActions::kByPlace)) {
        Chirp(pc_);
        return;
    }
    CursorActions::kByPlace[at](*this);
}

}  // namespace

std::string LineInput(const UiContext& ui) { return Entry(ui).Run(); }

}  // namespace ravelton
