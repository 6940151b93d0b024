#include "app/program.h"
#include "platform/screen/screen_layer.h"

namespace ravelton {

void Program::MainLoop() {
    platform::ScreenLayer& screen = Screen();
    screen.SetMenuRoutine([this](int entry) {
        values_.commandCode = entry;
        DispatchCommand();
    });
    screen.SetKeyRoutine([this](std::uint16_t keyWord) {
        values_.commandCode = keyWord & 0xFF00;
        DispatchCommand();
    });
    while (!values_.exitRequested) screen.PollAndDispatch();
    screen.SetMenuRoutine(nullptr);
    screen.SetKeyRoutine(nullptr);
}

}  // namespace ravelton
