#include "platform/frontend/launcher/window_title.h"

#include <filesystem>

#include "platform/text/utf8.h"

namespace ravelton::platform {
namespace {

// The bytes as text: each UTF-8 character kept, each byte that is not part of one, and each byte of
// a control character, as "?".
std::string AsText(std::string_view bytes) {
    std::string text;
    while (!bytes.empty()) {
        const auto character = ReadUtf8(bytes);
        const bool shown = character && !IsControl(character->point);
        const std::size_t length = shown ? character->length : 1;
        text += shown ? bytes.substr(0, length) : "?";
        bytes.remove_prefix(length);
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
