#include "platform/frontend/launcher/window_title.h"

#include <filesystem>

namespace ravelton::platform {
namespace {

// The length of the UTF-8 sequence that starts at `at` (a character of one or more bytes), or 0
// when the bytes there are not one, or a control character.
std::size_t TextCharacter(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x20 || lead == 0x7F) return 0;
    if (lead < 0x80) return 1;
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    std::uint32_t code = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and the C1 controls are not text.
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || code < 0xA0) return 0;
    return length;
}

std::string AsText(const std::string& bytes) {
    std::string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = TextCharacter(bytes, at);
        text += length ? bytes.substr(at, length) : "?";
        at += length ? length : 1;
    }
    return text;
}

std::string Shown(const DriveConfig& drive, const std::string& home) {
    if (drive.kind == DriveConfig::Kind::Image) {
        std::string name = std::filesystem::path(drive.hostPath).filename().string();
        return drive.partition ? name + "@" + std::to_string(drive.partition) : name;
    }
    const std::string& path = drive.hostPath;
    if (!home.empty() && home != "/" && path.compare(0, home.size(), home) == 0 &&
        (path.size() == home.size() || path[home.size()] == '/'))
        return "~" + path.substr(home.size());
    return path;
}

}  // namespace

std::string WindowTitle(const std::string& programTitle, const MachineConfig& config, const std::string& home) {
    constexpr std::string_view kReadOnly = " (read-only)";
    bool anyDrive = false, allReadOnly = true;
    for (const DriveConfig& drive : config.drives) {
        if (drive.kind == DriveConfig::Kind::None) continue;
        anyDrive = true;
        allReadOnly = allReadOnly && drive.readOnly;
    }
    // Every drive read-only (--read-only) is said once, after the program's title; otherwise
    // each read-only drive says it, so no letter is taken for writable when it is not.
    const bool once = anyDrive && allReadOnly;
    std::string drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const DriveConfig& drive = config.Drive(letter);
        if (drive.kind != DriveConfig::Kind::Image && drive.kind != DriveConfig::Kind::HostDirectory) continue;
        drives += (drives.empty() ? "" : "  ") + std::string(1, letter) + ": " + Shown(drive, home);
        if (drive.readOnly && !once) drives += kReadOnly;
    }
    const std::string title = once ? programTitle + std::string(kReadOnly) : programTitle;
    return AsText(drives.empty() ? title : title + " - " + drives);
}

}  // namespace ravelton::platform
