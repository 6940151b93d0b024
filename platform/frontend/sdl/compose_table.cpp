#include "platform/frontend/sdl/compose_table.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/frontend/sdl/cp437_text.h"

namespace ravelton::platform {
namespace {

constexpr const char* kComposeFile = "XCOMPOSEFILE";
constexpr const char* kComposeCache = "XCOMPOSECACHE";
constexpr std::size_t kLargestTable = 16 << 20;

bool Kept(std::string_view line) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line[start] == '#') return false;
    // A sequence: its keys, a colon, then the text it gives in quotes.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    const auto quote = line.find_first_not_of(" \t", colon + 1);
    if (quote == std::string_view::npos || line[quote] != '"') return true;
    const auto end = line.find_first_of("\"\\", quote + 1);
    if (end == std::string_view::npos || line[end] == '\\') return true;
    return AllInCp437(line.substr(quote + 1, end - quote - 1));
}

// Where X's input method would read the user's locale's table from, asked of Xlib itself (it
// resolves the locale's aliases and its compose directory); nullopt when it cannot say, or when
// the locale's text is not UTF-8.
std::optional<std::string> LocaleTable() {
    using CurrentLocale = void* (*)();
    using FileOf = char* (*)(void*, const char*);
    auto current = reinterpret_cast<CurrentLocale>(dlsym(RTLD_DEFAULT, "_XlcCurrentLC"));
    auto fileOf = reinterpret_cast<FileOf>(dlsym(RTLD_DEFAULT, "_XlcFileName"));
    if (!current || !fileOf) return std::nullopt;
    // The input method is opened in the user's locale, which SDL sets for it as this does: all
    // of it or, when some part of it cannot be had, none.
    const std::string previous = setlocale(LC_ALL, nullptr);
    std::optional<std::string> path;
    if (setlocale(LC_ALL, "") && std::string_view(nl_langinfo(CODESET)) == "UTF-8")
        if (void* locale = current())
            if (char* name = fileOf(locale, "Compose")) {
                path = name;
                std::free(name);
            }
    setlocale(LC_ALL, previous.c_str());
    return path;
}

// The table's text, mapped from the file rather than copied: most of it is read only to be left out.
class MappedTable {
public:
    explicit MappedTable(const std::string& path) {
        const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat status {};
        if (!file || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0 ||
            static_cast<std::size_t>(status.st_size) > kLargestTable)
            return;
        void* bytes = mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, file.Get(), 0);
        if (bytes == MAP_FAILED) return;
        text_ = {static_cast<const char*>(bytes), static_cast<std::size_t>(status.st_size)};
    }
    ~MappedTable() {
        if (!text_.empty()) munmap(const_cast<char*>(text_.data()), text_.size());
    }
    MappedTable(const MappedTable&) = delete;
    MappedTable& operator=(const MappedTable&) = delete;

    std::string_view Text() const { return text_; }

private:
    std::string_view text_;
};

bool UserHasOwnTable() {
    if (std::getenv(kComposeFile)) return true;
    const char* home = std::getenv("HOME");
    return home && access((std::string(home) + "/.XCompose").c_str(), R_OK) == 0;
}

}  // namespace

std::string Cp437ComposeLines(std::string_view table) {
    std::string kept;
    while (!table.empty()) {
        const auto end = table.find('\n');
        const std::string_view line = table.substr(0, end);
        table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
        if (Kept(line)) {
            kept += line;
            kept += '\n';
        }
    }
    return kept;
}

Cp437ComposeTable::Cp437ComposeTable() {
    if (UserHasOwnTable()) return;
    const auto path = LocaleTable();
    if (!path) return;
    const MappedTable whole(*path);
    if (whole.Text().empty()) return;
    const std::string lines = Cp437ComposeLines(whole.Text());
    UniqueFd table(memfd_create("ravelton-compose", MFD_CLOEXEC));
    if (!table) return;
    for (std::size_t done = 0; done < lines.size();) {
        const ssize_t wrote = write(table.Get(), lines.data() + done, lines.size() - done);
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
    table_ = std::move(table);
    file_.emplace(kComposeFile, ("/proc/self/fd/" + std::to_string(table_.Get())).c_str());
    // Xlib's own cache of parsed tables is named after the file: one made for this short-lived
    // name would be stale at the next start. An empty cache directory turns it off.
    cache_.emplace(kComposeCache, "");
}

}  // namespace ravelton::platform
