#pragma once
#include <locale.h>

#include <exception>
#include <functional>
#include <optional>
#include <thread>

#include "platform/frontend/sdl/environment.h"
#include "platform/host/unique_fd.h"

namespace ravelton::platform {

// A thread of its own for `work`, or nullopt when the system has none to give.
using ThreadStart = std::optional<std::thread> (*)(std::function<void()> work);
std::optional<std::thread> NewThread(std::function<void()> work);

// Every change the window's start makes to the process, made here and undone when this goes,
// before anything else runs: the environment SDL's video start reads (no session bus, the code
// page's compose table for X's input method) and the locale, switched to the user's and back to
// find that table. Only the work given to Beside runs meanwhile, on a worker that reads the
// environment and never changes it, with a locale of its own, since SDL switches the process's
// locale while it opens the input method. Begun and ended on one thread: ending it, or using
// it, on another stops the program, as the environment would then change under running code.
class StartScope {
public:
    StartScope();
    ~StartScope();
    StartScope(const StartScope&) = delete;
    StartScope& operator=(const StartScope&) = delete;

    // Runs `work` on a worker while this thread goes on, or here at once when `start` gives no
    // thread. At most once.
    void Beside(std::function<void()> work, ThreadStart start = NewThread);
    // Waits for that work: what it threw, else nullptr.
    std::exception_ptr Join();

    // The input method reads the code page's own compose table while this lives.
    bool ComposeTableInUse() const { return composeTable_.Valid(); }

private:
    void RequireOwnThread(const char* what) const;

    std::thread::id owner_ = std::this_thread::get_id();
    UniqueFd composeTable_;
    std::optional<EnvironmentOverride> composeFile_, composeCache_, noBus_;
    std::optional<std::thread> worker_;
    locale_t workerLocale_ = nullptr;
    std::exception_ptr failure_;
};

}  // namespace ravelton::platform
