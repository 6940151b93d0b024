#include "bench/xtest_typist.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <thread>

namespace ravelton::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
// The extension's two calls, looked up at run time: its development headers are not needed.
using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);
using FakeMotion = int (*)(Display*, int, int, int, unsigned long);

}  // namespace

platform::Expected<std::vector<Clock::time_point>, std::string> TypeMenuKeys(const std::string& display, int rounds) {
    std::vector<Clock::time_point> sent;
    void* xtest = dlopen("libXtst.so.6", RTLD_NOW);
    Display* x = XOpenDisplay(display.c_str());
    if (!xtest || !x) return platform::Fail(std::string("no XTEST library or no display"));
    auto fakeKey = reinterpret_cast<FakeKey>(dlsym(xtest, "XTestFakeKeyEvent"));
    auto fakeMotion = reinterpret_cast<FakeMotion>(dlsym(xtest, "XTestFakeMotionEvent"));
    auto stroke = [&](KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(x, symbol);
        fakeKey(x, code, True, 0);
        fakeKey(x, code, False, 0);
        XFlush(x);
    };
    fakeMotion(x, 0, 400, 300, 0);  // over the window, so that it has the keyboard
    XFlush(x);
    std::this_thread::sleep_for(1500ms);
    stroke(XK_space);  // passes the About screen of start-up
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < rounds; ++i) {
        sent.push_back(Clock::now());
        stroke(i % 2 == 0 ? XK_F1 : XK_Escape);
        std::this_thread::sleep_for(100ms);
    }
    stroke(XK_Escape);
    std::this_thread::sleep_for(100ms);
    stroke(XK_q);
    XCloseDisplay(x);
    return sent;
}

}  // namespace ravelton::bench
