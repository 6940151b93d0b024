#include "platform/shell/shell_environment.h"

#include <algorithm>
#include <string_view>

#include "platform/text/cp437.h"

namespace ravelton::platform {
namespace {

// Set by the host side, whatever DOS says.
constexpr std::string_view kFromHost[] = {"HOME", "PATH", "USER", "LOGNAME", "LANG", "LC_ALL", "LC_CTYPE", "TZ"};
// Variables a shell or the loader acts on by running or reading something.
constexpr std::string_view kSteering[] = {
    "ENV",         "BASH_ENV",   "SHELLOPTS", "BASHOPTS", "PROMPT_COMMAND", "PS0",      "PS1",
    "PS2",         "PS3",        "PS4",       "PROMPT",   "RPROMPT",        "PROMPT2",  "IFS",
    "CDPATH",      "GLOBIGNORE", "FPATH",     "ZDOTDIR",  "INPUTRC",        "HISTFILE", "GCONV_PATH",
    "HOSTALIASES", "LOCPATH",    "NLSPATH",   "SHELL",    "TERM",           "COLUMNS",  "LINES",
};
constexpr std::string_view kSteeringPrefixes[] = {"LD_", "GLIBC_", "MALLOC_", "BASH_FUNC_"};
constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";

bool DosName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

bool Passed(std::string_view name) {
    if (!DosName(name)) return false;
    auto is = [&](std::string_view n) { return n == name; };
    if (std::any_of(std::begin(kFromHost), std::end(kFromHost), is)) return false;
    if (std::any_of(std::begin(kSteering), std::end(kSteering), is)) return false;
    return std::none_of(std::begin(kSteeringPrefixes), std::end(kSteeringPrefixes),
                        [&](std::string_view p) { return name.substr(0, p.size()) == p; });
}

}  // namespace

std::vector<std::string> ShellEnvironment(const std::vector<std::string>& dosEntries, const std::string& shell,
                                          const std::function<const char*(const char*)>& hostValue) {
    std::vector<std::string> out;
    for (const std::string& entry : dosEntries) {
        std::size_t equals = entry.find('=');
        if (equals == std::string::npos) continue;
        if (Passed(std::string_view(entry).substr(0, equals))) out.push_back(Utf8FromCp437(entry));
    }
    for (std::string_view name : kFromHost) {
        std::string key(name);
        const char* value = hostValue(key.c_str());
        if (value) out.push_back(key + "=" + value);
        else if (name == "PATH") out.push_back(key + "=" + kDefaultPath);
    }
    out.push_back("SHELL=" + shell);
    out.push_back("TERM=xterm");
    out.push_back("COLUMNS=80");
    out.push_back("LINES=25");
    return out;
}

}  // namespace ravelton::platform
