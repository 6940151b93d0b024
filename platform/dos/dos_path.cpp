#include "platform/dos/dos_path.h"

#include <cctype>

#include "platform/storage/short_names.h"

namespace ravelton::platform {
namespace {

constexpr std::size_t kMaxPath = 127;

bool ValidComponent(const std::string& name, bool wildcards) {
    if (name == "." || name == "..") return true;
    std::size_t dot = name.find('.');
    if (dot != std::string::npos && name.find('.', dot + 1) != std::string::npos) return false;
    std::string_view stem = std::string_view(name).substr(0, dot);
    std::string_view ext = dot == std::string::npos ? std::string_view{} : std::string_view(name).substr(dot + 1);
    if (stem.empty() || stem.size() > 8 || ext.size() > 3) return false;
    static constexpr std::string_view kRefused = "\"*+,/:;<=>?[\\]| ";
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (c == '.') continue;
        if (wildcards && (c == '*' || c == '?')) continue;
        if (u < 0x20 || kRefused.find(c) != std::string_view::npos) return false;
    }
    return true;
}

}  // namespace

Expected<ResolvedPath, DosError> ResolveDosPath(const DosState& dos, std::string_view text, bool wildcards) {
    if (text.empty() || text.size() > kMaxPath) return Fail(DosError::PathNotFound);
    ResolvedPath resolved;
    resolved.drive = dos.defaultDrive;
    if (text.size() >= 2 && text[1] == ':') {
        if (!std::isalpha(static_cast<unsigned char>(text[0]))) return Fail(DosError::InvalidDrive);
        resolved.drive = std::toupper(static_cast<unsigned char>(text[0])) - 'A';
        text.remove_prefix(2);
    }
    bool absolute = !text.empty() && (text[0] == '\\' || text[0] == '/');
    if (!absolute) {
        const std::string& current = dos.currentDirectory[static_cast<std::size_t>(resolved.drive)];
        std::size_t start = 0;
        while (start < current.size()) {
            std::size_t slash = current.find('\\', start);
            if (slash == std::string::npos) slash = current.size();
            if (slash > start) resolved.components.push_back(current.substr(start, slash - start));
            start = slash + 1;
        }
    }
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == '\\' || c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    parts.push_back(part);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        // Separators at the start, doubled or at the end leave empty pieces: they name nothing.
        if (parts[i].empty()) {
            if (i == 0 && absolute) continue;
            if (last && i > 0) continue;
            if (!last) return Fail(DosError::PathNotFound);
            continue;
        }
        std::string name = parts[i] == "." || parts[i] == ".." ? parts[i] : NormaliseDosName(parts[i]);
        if (name.empty() || !ValidComponent(name, wildcards && last)) return Fail(DosError::PathNotFound);
        if (name == ".") continue;
        if (name == "..") {
            if (resolved.components.empty()) return Fail(DosError::PathNotFound);
            resolved.components.pop_back();
            continue;
        }
        resolved.components.push_back(name);
    }
    return resolved;
}

std::string FcbName(std::string_view name) {
    std::string out(11, ' ');
    std::size_t dot = name.find('.');
    if (name == "." || name == "..") {
        out.replace(0, name.size(), name);
        return out;
    }
    auto fill = [&](std::string_view part, std::size_t at, std::size_t width) {
        for (std::size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (std::size_t j = i; j < width; ++j) out[at + j] = '?';
                return;
            }
            out[at + i] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[i])));
        }
    };
    fill(name.substr(0, dot), 0, 8);
    if (dot != std::string_view::npos) fill(name.substr(dot + 1), 8, 3);
    return out;
}

bool MatchesFcb(std::string_view pattern, std::string_view name) {
    std::string fcb = FcbName(name);
    for (std::size_t i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != fcb[i]) return false;
    return true;
}

}  // namespace ravelton::platform
