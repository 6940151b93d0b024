#include <cstdio>

#include "platform/screen/screen_layer.h"
#include "platform/screen/screen_machine.h"

namespace ravelton::platform {
namespace {
constexpr std::uint16_t kF1 = 0x3B00;
constexpr std::uint16_t kAltF4 = 0x6B00;
}  // namespace

void ScreenLayer::IdleCall() {
    Registers regs;
    Call(0x28, regs);
    regs.ax = 0x1680;
    Call(0x2F, regs);
}

void ScreenLayer::Beep() {
    Registers regs;
    regs.setAh(0x0E);
    regs.setAl(7);
    Call(0x10, regs);
}

void ScreenLayer::LogFind(std::string_view pattern, std::string_view outcome) {
    machine_.Log().Line("find " + Trace::Quote(pattern) + " -> " + std::string(outcome));
}

std::optional<std::uint16_t> ScreenLayer::TakeKeyWord() {
    Registers regs;
    regs.setAh(0x01);
    Call(0x16, regs);
    if (regs.zero()) return std::nullopt;
    regs.setAh(0x00);
    Call(0x16, regs);
    return regs.ax;
}

std::uint16_t ScreenLayer::PollKeyWord() {
    IdleCall();
    return TakeKeyWord().value_or(0);
}

std::string ScreenLayer::ReadKey() {
    auto word = TakeKeyWord();
    if (!word) return {};
    auto ascii = static_cast<char>(*word & 0xFF);
    if (ascii != 0 && static_cast<unsigned char>(ascii) != 0xE0) return std::string(1, ascii);
    return std::string{'\0', static_cast<char>(*word >> 8)};
}

void ScreenLayer::DiscardKeys() {
    Keyboard& keys = machine_.Keys();
    while (keys.Pop()) machine_.KeyConsumed();
}

int ScreenLayer::MouseButtons() {
    Registers regs;
    regs.ax = 0x0003;
    Call(0x33, regs);
    return machine_.Config().mouseButtons > 0 ? regs.bx & 3 : 0;
}

int ScreenLayer::MouseX() const { return machine_.MouseDevice().X(); }
int ScreenLayer::MouseY() const { return machine_.MouseDevice().Y(); }

void ScreenLayer::ShowPointer() {
    Registers regs;
    regs.ax = 0x0001;
    Call(0x33, regs);
}

void ScreenLayer::HidePointer() {
    Registers regs;
    regs.ax = 0x0002;
    Call(0x33, regs);
}

void ScreenLayer::SetPointerShape(int) {
    // Only the standard arrow exists; setting it also makes sure the driver shows it.
    Registers regs;
    regs.ax = 0x0009;
    Call(0x33, regs);
}

UiEvent ScreenLayer::PollEvent() {
    IdleCall();
    if (auto word = TakeKeyWord()) {
        if (*word == kF1 && menuBuilt_ && !menu_.empty()) {
            int pick = RunMenu(0, false);
            return pick < 0 ? UiEvent{} : UiEvent{UiEvent::MenuPick, pick};
        }
        return {UiEvent::KeyPress, *word};
    }
    int buttons = MouseButtons();
    if (buttons != 0) {
        if (menuBuilt_ && MouseY() < kBarHeight && (buttons & 1)) {
            for (std::size_t t = 0; t < menu_.size(); ++t) {
                if (MouseX() >= menu_[t].x && MouseX() < menu_[t].x + menu_[t].width) {
                    int pick = RunMenu(static_cast<int>(t), true);
                    return pick < 0 ? UiEvent{} : UiEvent{UiEvent::MenuPick, pick};
                }
            }
            return {};
        }
        if (buttons == 1)
            if (auto event = WindowPress(MouseX(), MouseY())) return *event;
        return {UiEvent::MouseDown, buttons};
    }
    return {};
}

void ScreenLayer::PollAndDispatch() {
    struct MainPoll {
        bool& flag;
        explicit MainPoll(bool& f) : flag(f) { flag = true; }
        ~MainPoll() { flag = false; }
    };
    UiEvent event;
    {
        MainPoll during(inMainPoll_);
        event = PollEvent();
    }
    if (machine_.QuitRequested() && keyRoutine_) {
        // The user's last word is to quit; whatever this poll saw besides is dropped.
        machine_.ForgetQuit();
        keyRoutine_(kAltF4);
        return;
    }
    if (event.kind == UiEvent::MenuPick && menuRoutine_) menuRoutine_(event.value);
    if (event.kind == UiEvent::KeyPress && keyRoutine_) keyRoutine_(static_cast<std::uint16_t>(event.value));
}

std::string ScreenLayer::DateText() {
    Registers regs;
    regs.setAh(0x2A);
    Call(0x21, regs);
    int year = regs.cx, month = regs.dh(), day = regs.dl();
    char text[16];
    switch (dateFormat_) {
        case DateFormat::MonthDayYear: std::snprintf(text, sizeof text, "%02d/%02d/%04d", month, day, year); break;
        case DateFormat::DayMonthYear: std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year); break;
        case DateFormat::YearMonthDay: std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day); break;
    }
    return text;
}

std::string ScreenLayer::TimeText() {
    Registers regs;
    regs.setAh(0x2C);
    Call(0x21, regs);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", regs.ch(), regs.cl(), regs.dh());
    return text;
}

}  // namespace ravelton::platform
