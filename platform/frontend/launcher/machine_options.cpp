// The values of the options that say what the machine has beside its drives and printers.
#include <cctype>

#include "platform/frontend/launcher/options.h"

namespace ravelton::platform {
namespace {

// "X.Y" or "X.YY": digits only, the major part at most two digits.
bool SplitVersion(const std::string& text, int minorDigits, int& major, int& minor) {
    std::size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 2 || text.size() != dot + 1 + static_cast<std::size_t>(minorDigits))
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != dot && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    major = std::stoi(text.substr(0, dot));
    minor = std::stoi(text.substr(dot + 1));
    return true;
}

std::uint8_t Bcd(int n) { return static_cast<std::uint8_t>(((n / 10) << 4) | (n % 10)); }

struct ResidentName {
    const char* name;
    Resident resident;
    bool standardCheck;  // answers AL=FFh or, refusing, AL=01h
};

constexpr ResidentName kResidents[] = {
    {"print", Resident::Print, true},        {"assign", Resident::Assign, true},   {"driver", Resident::Driver, true},
    {"share", Resident::Share, true},        {"network", Resident::Network, true}, {"cdrom", Resident::Cdrom, true},
    {"ansi", Resident::Ansi, true},          {"doskey", Resident::DosKey, false},  {"keyb", Resident::Keyb, false},
    {"graftabl", Resident::Graftabl, false}, {"append", Resident::Append, false},  {"dblspace", Resident::DoubleSpace, false},
};

constexpr std::uint16_t kDoubleSpaceVersion = 102;

}  // namespace

Expected<std::uint16_t, std::string> ParseVersionOption(const std::string& option, const std::string& text, int minorDigits,
                                                        int majorMin, int majorMax) {
    int major = 0, minor = 0;
    if (!SplitVersion(text, minorDigits, major, minor) || major < majorMin || major > majorMax)
        return Fail(option + ": expected a version " + (minorDigits == 1 ? "X.Y" : "X.YY") + " with X from " +
                    std::to_string(majorMin) + " to " + std::to_string(majorMax) + ", got '" + text + "'");
    return minorDigits == 1 ? static_cast<std::uint16_t>((major << 4) | minor)
                            : static_cast<std::uint16_t>((Bcd(major) << 8) | Bcd(minor));
}

Expected<void, std::string> ParseDosVersion(const std::string& text, int& major, int& minor) {
    int a = 0, b = 0;
    if (!SplitVersion(text, 2, a, b) || a < 2 || a > 9) return Fail("--dos: expected a version like 6.22, got '" + text + "'");
    major = a;
    minor = b;
    return {};
}

Expected<void, std::string> ParseBootDrive(const std::string& text, MachineConfig& config) {
    if (text.size() > 2 || text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])) ||
        (text.size() == 2 && text[1] != ':'))
        return Fail("--boot-drive: expected a drive letter such as C, got '" + text + "'");
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (config.Drive(letter).kind == DriveConfig::Kind::None)
        return Fail(std::string("--boot-drive: the machine has no drive ") + letter + ": (add it with --drive)");
    config.bootDrive = letter;
    return {};
}

Expected<void, std::string> ParseResidentOption(const std::string& text, MachineConfig& config) {
    std::size_t equals = text.find('=');
    std::string name = text.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : text.substr(equals + 1);
    const ResidentName* found = nullptr;
    for (const ResidentName& r : kResidents)
        if (name == r.name) found = &r;
    if (!found) {
        std::string names;
        for (const ResidentName& r : kResidents) names += std::string(names.empty() ? "" : ", ") + r.name;
        return Fail("--tsr: unknown resident '" + name + "' (expected one of " + names + ")");
    }
    std::string named = "--tsr " + text + ": ";
    ResidentConfig& resident = config.Tsr(found->resident);
    if (resident.state != ResidentConfig::State::Absent) return Fail(named + "'" + name + "' is given twice");
    if (equals != std::string::npos && value.empty()) return Fail(named + "a value must follow '='");
    resident.state = ResidentConfig::State::Installed;
    if (value == "notok") {
        if (!found->standardCheck) return Fail(named + "'notok' is for print, assign, driver, share, network, cdrom and ansi");
        resident.state = ResidentConfig::State::NotOkToInstall;
        return {};
    }
    switch (found->resident) {
        case Resident::Keyb: {
            // KEYB reports its version as plain numbers, BH major and BL minor.
            int major = config.dosMajor, minor = config.dosMinor;
            if (!value.empty() && (!SplitVersion(value, 2, major, minor) || major > 9))
                return Fail(named + "expected keyb=X.YY, as keyb=6.22");
            resident.version = static_cast<std::uint16_t>((major << 8) | minor);
            return {};
        }
        case Resident::DoubleSpace: {
            if (config.dosMajor < 6) return Fail(named + "DoubleSpace comes with DOS 6.00 and later (see --dos)");
            resident.version = kDoubleSpaceVersion;
            if (value.empty()) return {};
            auto number = ParseDigits(value, 10, 0xFFFF);
            if (!number) return Fail(named + "expected dblspace=N, its version number 0 to 65535");
            resident.version = static_cast<std::uint16_t>(*number);
            return {};
        }
        default:
            if (!value.empty()) return Fail(named + "'" + name + "' takes no value but notok");
            return {};
    }
}

}  // namespace ravelton::platform
