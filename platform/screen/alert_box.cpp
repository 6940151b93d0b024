#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/screen/alert_view.h"
#include "platform/screen/screen_layer.h"
#include "platform/screen/screen_machine.h"

namespace ravelton::platform {
namespace {
constexpr int kMaxLines = 16;
constexpr std::size_t kMaxCharacters = 240;
constexpr std::uint8_t kScanEsc = 0x01, kScanEnter = 0x1C, kScanLeft = 0x4B, kScanRight = 0x4D, kScanTab = 0x0F,
                       kScanPadEnter = 0xE0;
}  // namespace

AlertContent ParseAlert(int icon, std::string_view text, std::string_view buttons) {
    AlertContent content;
    content.icon = icon >= 1 && icon <= 3 ? icon : 0;
    for (const std::string& piece : SplitBars(text.substr(0, std::min(text.size(), kMaxCharacters)))) {
        if (static_cast<int>(content.lines.size()) == kMaxLines) break;
        content.lines.push_back(Unescape(piece));
    }
    for (const std::string& piece : SplitBars(buttons)) content.buttons.push_back(ParseMarkedText(piece));
    return content;
}

int ScreenLayer::AlertBox(int icon, std::string_view text, int defaultButton, std::string_view buttons) {
    AlertContent content = ParseAlert(icon, text, buttons);
    const int count = static_cast<int>(content.buttons.size());
    std::unique_ptr<AlertView> view =
        machine_.Video().Graphics() ? ShowGraphicsAlert(*this, content) : ShowTextAlert(*this, content);
    int lit = std::clamp(defaultButton, 1, std::max(count, 1)) - 1;
    int pressed = -1;
    for (int i = 0; i < count; ++i) view->DrawButton(i, i == lit, false);

    DiscardKeys();
    int answer = -1;
    while (answer < 0) {
        if (auto word = TakeKeyWord()) {
            auto scan = static_cast<std::uint8_t>(*word >> 8);
            auto ascii = static_cast<char>(*word & 0xFF);
            int before = lit;
            if (scan == kScanEsc) {
                answer = 0;
            } else if (scan == kScanEnter || scan == kScanPadEnter) {
                answer = count > 0 ? lit + 1 : 0;
            } else if (count > 0 && (scan == kScanRight || (scan == kScanTab && ascii == 9))) {
                lit = (lit + 1) % count;
            } else if (count > 0 && (scan == kScanLeft || scan == kScanTab)) {
                lit = (lit + count - 1) % count;
            } else if (ascii != 0) {
                char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(ascii)));
                for (int i = 0; i < count && answer < 0; ++i)
                    if (content.buttons[static_cast<std::size_t>(i)].hotLetter == upper) answer = i + 1;
            }
            if (lit != before) {
                view->DrawButton(before, false, false);
                view->DrawButton(lit, true, false);
            }
            continue;
        }
        int buttonsDown = MouseButtons();
        int over = view->ButtonAt(MouseX(), MouseY());
        if (buttonsDown & 1) {
            if (pressed < 0 && over >= 0) {
                pressed = over;
                view->DrawButton(pressed, pressed == lit, true);
            }
        } else if (pressed >= 0) {
            int was = pressed;
            pressed = -1;
            view->DrawButton(was, was == lit, false);
            if (over == was) answer = was + 1;
        }
    }
    view->Remove();

    char head[32];
    std::snprintf(head, sizeof head, "alert %d %d ", icon, defaultButton);
    machine_.Log().Line(std::string(head) + Trace::Quote(text) + " " + Trace::Quote(buttons) + " -> " + std::to_string(answer));
    return answer;
}

}  // namespace ravelton::platform
