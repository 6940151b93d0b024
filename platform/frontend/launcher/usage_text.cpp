#include "platform/frontend/launcher/usage_text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iterator>

namespace ravelton::platform {
namespace {

constexpr std::size_t kLineWidth = 79;
constexpr std::size_t kNameColumn = 30;

// Words joined into lines of at most `width` characters; a word longer than that stands alone.
std::string Wrap(const std::string& text, std::size_t width) {
    std::string out, line, word;
    auto flushWord = [&] {
        if (word.empty()) return;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') flushWord();
        else word.push_back(c);
    }
    flushWord();
    return out + line;
}

class WrappingFormatter final : public CLI::Formatter {
public:
    WrappingFormatter() { column_width(kNameColumn); }
    std::string make_option_desc(const CLI::Option* option) const override {
        return Wrap(option->get_description(), kLineWidth - kNameColumn);
    }
};

struct Example {
    const char* command;
    const char* what;
};
constexpr Example kExamples[] = {
    {"ravelton floppy.img", "A: the floppy image, C: this directory"},
    {"ravelton --read-only disk.img@2", "C: partition 2 of a disk image, nothing written"},
    {"ravelton --headless --script tour.script --trace -", "a scripted run without a window"},
};

struct Key {
    const char* keys;
    const char* what;
};
constexpr Key kMainKeys[] = {
    {"F1", "the menus (arrows, Enter, Esc)"},
    {"Y", "system"},
    {"M", "memory editor"},
    {"P", "program"},
    {"F", "file editor"},
    {"D", "drives"},
    {"A", "sector editor"},
    {"H", "help"},
    {"C", "command line (the shell)"},
    {"Q, E, X, Alt+F4", "exit"},
};

// "  KEYS  what", its keys padded to `keys` columns and the whole to `width`.
std::string KeyCell(const Key& key, std::size_t keys, std::size_t width) {
    std::string cell = "  " + std::string(key.keys);
    cell.resize(std::max(cell.size() + 1, keys + 2), ' ');
    cell += key.what;
    if (cell.size() < width) cell.resize(width, ' ');
    return cell;
}

}  // namespace

std::shared_ptr<CLI::Formatter> HelpFormatter() { return std::make_shared<WrappingFormatter>(); }

std::string HelpFooter() {
    std::string text = Wrap(
                           "Each PATH becomes the next free drive: a floppy image (160K to 2.88M) A: then B:, any other "
                           "image, disk (PATH@N its partition N, PATH@all each FAT one) or block device C:, D:, ...; a directory "
                           "the next fixed drive; "
                           "another file its directory, where Ravelton starts. --drive letters come first; C: is this "
                           "directory when nothing else takes it.",
                           kLineWidth) +
                       "\n\nExamples:\n";
    for (const Example& e : kExamples) text += std::string("  ") + e.command + "\n      " + e.what + "\n";
    text += "\nKeys of the main screen:\n";
    constexpr std::size_t kColumn = 40;
    for (std::size_t i = 0; i < std::size(kMainKeys); i += 2) {
        std::string line = KeyCell(kMainKeys[i], 3, kColumn);
        if (i + 1 < std::size(kMainKeys)) line += KeyCell(kMainKeys[i + 1], 2, 0).substr(2);
        text += line + "\n";
    }
    return text;
}

}  // namespace ravelton::platform
