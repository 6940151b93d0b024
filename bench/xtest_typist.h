#pragma once
// Keys typed into an X server the way a keyboard types them (the XTEST extension).
#include <chrono>
#include <string>
#include <vector>

#include "platform/result/expected.h"

namespace ravelton::bench {

// With the pointer over the middle of an 800x600 screen, after a moment for the window to come
// up: Space to pass the About screen, F1 and Esc by turns, 100 ms apart, then Esc and q. Returns when each of the F1 and Esc
// keys was sent; or why not, when the display or the extension is missing.
platform::Expected<std::vector<std::chrono::steady_clock::time_point>, std::string> TypeMenuKeys(const std::string& display,
                                                                                                 int keys);

}  // namespace ravelton::bench
