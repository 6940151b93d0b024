#include "platform/frontend/sdl/start_scope.h"

#include <langinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/frontend/sdl/compose_table.h"
#include "platform/frontend/sdl/misuse.h"

namespace ravelton::platform {
namespace {

constexpr const char* kComposeFile = "XCOMPOSEFILE";

bool UserHasOwnComposeTable() {
    if (std::getenv(kComposeFile)) return true;
    const char* home = std::getenv("HOME");
    return home && access((std::string(home) + "/.XCompose").c_str(), R_OK) == 0;
}

// The name of the locale X's input method is opened in, when its text is UTF-8: SDL sets the
// user's locale for it as this does, all of it or, when some part of it cannot be had, none.
std::optional<std::string> UserUtf8Locale() {
    const std::string previous = setlocale(LC_ALL, nullptr);
    std::optional<std::string> name;
    if (setlocale(LC_ALL, "") && std::string_view(nl_langinfo(CODESET)) == "UTF-8") name = setlocale(LC_CTYPE, nullptr);
    setlocale(LC_ALL, previous.c_str());
    return name;
}

}  // namespace

std::optional<std::thread> NewThread(std::function<void()> work) {
    try {
        return std::thread(std::move(work));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

StartScope::StartScope() {
    // The code page's own compose table, unless the user has a table of their own or a locale
    // whose text is not UTF-8, which are left alone.
    if (!UserHasOwnComposeTable())
        if (const auto locale = UserUtf8Locale())
            if (const auto table = LocaleComposeTable(*locale, XLocaleDirectories())) composeTable_ = Cp437ComposeFile(*table);
    if (composeTable_) {
        composeFile_.emplace(kComposeFile, ("/proc/self/fd/" + std::to_string(composeTable_.Get())).c_str());
        // Xlib's own cache of parsed tables is named after the file: one made for this
        // short-lived name would be stale at the next start. An empty cache directory turns it off.
        composeCache_.emplace("XCOMPOSECACHE", "");
    }
    // SDL connects to the session bus as it starts, for screen-saver inhibition and input-method
    // daemons, neither of which the window uses: X's own input method gives the layout's
    // characters. Where no bus runs, the bus library would spawn a launcher to start one. While
    // SDL starts, the bus address names no transport, so it gives up at once.
    noBus_.emplace("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

StartScope::~StartScope() {
    RequireOwnThread("ended");
    Join();
    noBus_.reset();
    composeCache_.reset();
    composeFile_.reset();
}

void StartScope::RequireOwnThread(const char* what) const {
    if (std::this_thread::get_id() == owner_) return;
    Misuse(("the window's start was " + std::string(what) + " on a thread other than its own").c_str());
}

void StartScope::Beside(std::function<void()> work, ThreadStart start) {
    RequireOwnThread("given work");
    if (worker_ || workerLocale_) return;
    // A copy of the process's locale as it is now, for the worker alone.
    workerLocale_ = duplocale(LC_GLOBAL_LOCALE);
    auto run = [this, work = std::move(work)](bool onWorker) {
        if (onWorker && workerLocale_) uselocale(workerLocale_);
        try {
            work();
        } catch (...) {
            failure_ = std::current_exception();
        }
        if (onWorker) uselocale(LC_GLOBAL_LOCALE);
    };
    worker_ = start([run] { run(true); });
    if (!worker_) run(false);
}

std::exception_ptr StartScope::Join() {
    RequireOwnThread("waited for");
    if (worker_) {
        worker_->join();
        worker_.reset();
    }
    if (workerLocale_) {
        freelocale(workerLocale_);
        workerLocale_ = nullptr;
    }
    return std::exchange(failure_, nullptr);
}

}  // namespace ravelton::platform
