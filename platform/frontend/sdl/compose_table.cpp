#include "platform/frontend/sdl/compose_table.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "platform/text/cp437.h"

namespace ravelton::platform {
namespace {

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

// Xlib's own locale directory, where the X libraries of this system keep their locale files.
constexpr const char* kXLocaleDirectory = "/usr/share/X11/locale";

// The lines of Xlib's locale files as Xlib reads them: comments and blank lines skipped, then
// fields ended by a colon or the line's end, each without its leading blanks; a line of fewer
// than two fields says nothing.
std::optional<std::pair<std::string_view, std::string_view>> Fields(std::string_view line) {
    std::string_view field[2];
    int count = 0;
    while (count < 2) {
        const auto start = line.find_first_not_of(" \t\r\f\v");
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        if (count == 0 && line.front() == '#') return std::nullopt;
        const auto end = line.find(':');
        field[count++] = line.substr(0, end);
        if (end == std::string_view::npos) break;
        line.remove_prefix(end + 1);
    }
    if (count < 2) return std::nullopt;
    return std::pair{field[0], field[1]};
}

enum class Direction { LeftToRight, RightToLeft };

// The other side of the first line of the file that has `name` on the side `direction` starts from.
std::optional<std::string> Resolve(std::string_view name, const std::string& file, Direction direction) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto fields = Fields(line);
        if (!fields) continue;
        const auto [from, to] = direction == Direction::LeftToRight ? *fields : std::pair{fields->second, fields->first};
        if (from == name) return std::string(to);
    }
    return std::nullopt;
}

// The locale name as Xlib tries it when the name as given has no alias: the codeset and what
// follows it in lower case, without dashes (de_DE.UTF-8 becomes de_DE.utf8); nullopt when that
// changes nothing.
std::optional<std::string> Normalized(const std::string& name) {
    const auto tail = std::min(name.find_first_of(".@"), name.size());
    std::string normal = name.substr(0, tail);
    for (char c : std::string_view(name).substr(tail))
        if (c != '-') normal += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (normal == name) return std::nullopt;
    return normal;
}

bool Privileged() {
    uid_t realUser = 0, user = 0, savedUser = 0;
    gid_t realGroup = 0, group = 0, savedGroup = 0;
    if (getresuid(&realUser, &user, &savedUser) != 0 || getresgid(&realGroup, &group, &savedGroup) != 0) return true;
    return realUser != user || user != savedUser || realGroup != group || group != savedGroup;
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

std::vector<std::string> XLocaleDirectories() {
    std::vector<std::string> directories;
    std::string path = kXLocaleDirectory;
    if (const char* own = std::getenv("XLOCALEDIR"); own && !Privileged()) path = std::string(own) + ":" + path;
    for (std::string_view rest = path; !rest.empty();) {
        const auto start = rest.find_first_not_of(" \t\n\r\f\v");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const auto end = rest.find(':');
        std::string directory(rest.substr(0, end));
        if (!directory.empty() && directory.back() == '/') directory.pop_back();
        directories.push_back(directory);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return directories;
}

std::optional<std::string> LocaleComposeTable(const std::string& locale, const std::vector<std::string>& directories) {
    // The name Xlib knows the locale by: its alias, else the name itself.
    std::string known = locale;
    const auto normalized = Normalized(locale);
    for (const std::string& directory : directories) {
        const std::string aliases = directory + "/locale.alias";
        auto alias = Resolve(locale, aliases, Direction::LeftToRight);
        if (!alias && normalized) alias = Resolve(*normalized, aliases, Direction::LeftToRight);
        if (alias) {
            known = *alias;
            break;
        }
    }
    for (const std::string& directory : directories) {
        const auto name = Resolve(known, directory + "/compose.dir", Direction::RightToLeft);
        if (!name) continue;
        std::string path = name->starts_with('/') ? *name : directory + "/" + *name;
        if (access(path.c_str(), R_OK) == 0) return path;
    }
    return std::nullopt;
}

UniqueFd Cp437ComposeFile(const std::string& path) {
    const MappedTable whole(path);
    if (whole.Text().empty()) return {};
    const std::string lines = Cp437ComposeLines(whole.Text());
    UniqueFd table(memfd_create("ravelton-compose", MFD_CLOEXEC));
    if (!table) return {};
    for (std::size_t done = 0; done < lines.size();) {
        const ssize_t wrote = write(table.Get(), lines.data() + done, lines.size() - done);
        if (wrote <= 0) return {};
        done += static_cast<std::size_t>(wrote);
    }
    return table;
}

}  // namespace ravelton::platform
