// The write journal's place and size.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/frontend/launcher/options.h"

namespace ravelton::platform {
namespace {

constexpr std::uint32_t kLargestLimit = 1u << 20;  // megabytes: a terabyte

}  // namespace

std::optional<std::string> DefaultJournalPath() {
    // A relative XDG_STATE_HOME is to be ignored, as one not set.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return std::string(state) + "/ravelton/journal";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/') {
        home = user->pw_dir;
    } else {
        return std::nullopt;
    }
    return home + "/.local/state/ravelton/journal";
}

Expected<void, std::string> ParseJournalOptions(const JournalOptionValues& given, JournalConfig& journal) {
    if (given.off) {
        if (!given.path.empty() || !given.limit.empty())
            return Fail("--no-journal goes with neither --journal nor --journal-limit");
        journal.path.clear();
        return {};
    }
    if (!given.limit.empty()) {
        const std::uint32_t megabytes = TRY(ParseNumberOption("--journal-limit", given.limit, 1, kLargestLimit));
        journal.limitBytes = std::uint64_t{megabytes} << 20;
    }
    if (!given.path.empty()) {
        std::error_code ec;
        if (std::filesystem::is_directory(given.path, ec)) return Fail("--journal: '" + given.path + "' is a directory");
        journal.path = std::filesystem::absolute(given.path, ec).lexically_normal().string();
        return {};
    }
    auto path = DefaultJournalPath();
    if (!path) return Fail("no home directory to keep the write journal in; give --journal FILE or --no-journal");
    journal.path = *path;
    return {};
}

}  // namespace ravelton::platform
