#include "platform/frontend/launcher/options.h"

#include <sys/stat.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string_view>
#include <type_traits>

#include "platform/devices/clock.h"
#include "platform/frontend/launcher/option_errors.h"
#include "platform/frontend/launcher/path_arguments.h"
#include "platform/frontend/launcher/shared_disks.h"
#include "platform/frontend/launcher/usage_text.h"
#include "platform/storage/partition_table.h"
#include "platform/text/printable.h"

namespace ravelton::platform {

namespace {

// The first option given that is not among `allowed`, for a command that starts no machine.
const CLI::Option* StrayOption(const CLI::App& app, std::initializer_list<std::string_view> allowed) {
    for (const CLI::Option* option : app.get_options())
        if (option->count() > 0 && std::find(allowed.begin(), allowed.end(), option->get_name()) == allowed.end()) return option;
    return nullptr;
}

// The words that may follow the path, each setting one thing once.
struct DriveWord {
    const char* word;
    int group;  // 0: ro/rw, 1: removable/fixed
    bool value;
};
constexpr DriveWord kDriveWords[] = {
    {"ro", 0, true},
    {"rw", 0, false},
    {"removable", 1, true},
    {"fixed", 1, false},
};

std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts{""};
    for (char c : text) {
        if (c == separator) parts.emplace_back();
        else parts.back().push_back(c);
    }
    return parts;
}

std::string PartitionRefused(const std::string& suffix) {
    return "partition '" + suffix + "' is not a number from 1 to " + std::to_string(kMaxPartitionNumber) + ", nor 'all'";
}

const DriveWord* FindDriveWord(const std::string& text) {
    for (const DriveWord& w : kDriveWords)
        if (text == w.word) return &w;
    return nullptr;
}

std::string Joined(const std::vector<std::string>& parts, std::size_t count, char separator) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += (i ? std::string(1, separator) : "") + parts[i];
    return text;
}

}  // namespace

Expected<DrivePath, std::string> ParseDrivePath(const std::string& text) {
    DrivePath drive{text, 0};
    std::size_t at = text.rfind('@');
    if (at == std::string::npos || at + 1 == text.size()) return drive;
    std::string suffix = text.substr(at + 1);
    // A file of the whole name is that file; where the name before the '@' is a disk too, the
    // argument could mean either, and is refused rather than guessed.
    struct stat whole {
    }, disk{};
    if (::stat(text.c_str(), &whole) == 0) {
        auto number = ParseDigits(suffix, 10, kMaxPartitionNumber);
        const bool partition = suffix == "all" || (number && *number != 0);
        if (partition && ::stat(text.substr(0, at).c_str(), &disk) == 0 && !S_ISDIR(disk.st_mode))
            return Fail("ambiguous: both the file '" + text + "' and partition " + suffix + " of '" + text.substr(0, at) +
                        "' exist; rename one of them");
        return drive;
    }
    if (suffix == "all") {
        drive.partition = DriveConfig::kAllFatPartitions;
    } else if (suffix.find_first_not_of("0123456789") == std::string::npos) {
        auto number = ParseDigits(suffix, 10, kMaxPartitionNumber);
        if (!number || *number == 0) return Fail(PartitionRefused(suffix));
        drive.partition = static_cast<int>(*number);
    } else {
        // An '@' that belongs to a name that is not there; unless before the '@' there is a disk
        // to which a mistyped partition was given.
        if (::stat(text.substr(0, at).c_str(), &disk) == 0 && !S_ISDIR(disk.st_mode)) return Fail(PartitionRefused(suffix));
        return drive;
    }
    drive.path.resize(at);
    return drive;
}

Expected<void, std::string> ParseDriveOption(const std::string& text, MachineConfig& config) {
    if (text.size() < 3 || text[1] != ':' || text[2] != '=' || !std::isalpha(static_cast<unsigned char>(text[0])))
        return Fail("--drive: expected X:=PATH[@N|@all][,ro|,rw][,removable|,fixed], got '" + text + "'");
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    std::string named = "--drive " + text + ": ";
    DriveConfig drive;
    drive.removable = letter == 'A' || letter == 'B';
    if (text.size() == 3) {
        drive.kind = DriveConfig::Kind::EmptyRemovable;
        drive.removable = true;
        config.Drive(letter) = drive;
        return {};
    }
    // Only the list of words at the end is words: a comma before them belongs to the path.
    std::vector<std::string> parts = SplitAt(text.substr(3), ',');
    auto pathParts = [&](std::size_t count) {
        while (count > 1 && FindDriveWord(parts[count - 1])) --count;
        return count;
    };
    const std::size_t inPath = pathParts(parts.size());
    std::string path = Joined(parts, inPath, ',');
    auto exists = [](const std::string& given) {
        struct stat info {};
        auto split = ParseDrivePath(given);
        return split && ::stat(split->path.c_str(), &info) == 0;
    };
    // A mistyped word leaves a path that does not exist, where the path before it does.
    if (inPath > 1 && !exists(path) && exists(Joined(parts, pathParts(inPath - 1), ',')))
        return Fail(named + "unknown word '" + parts[inPath - 1] + "' (expected ro, rw, removable or fixed)");
    std::optional<bool> words[2];
    for (std::size_t i = inPath; i < parts.size(); ++i) {
        const DriveWord* found = FindDriveWord(parts[i]);
        if (words[found->group]) return Fail(named + "'" + parts[i] + "' repeats or contradicts an earlier word");
        words[found->group] = found->value;
    }
    if (path.empty()) return Fail(named + "no path before the options ('X:=' alone is an empty drive)");
    auto split = ParseDrivePath(path);
    if (!split) return Fail(named + split.error());
    path = split->path;
    drive.partition = split->partition;
    if (words[1]) drive.removable = *words[1];

    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Fail(named + "'" + path + "': " + std::strerror(errno));
    std::error_code ec;
    drive.hostPath = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (S_ISDIR(info.st_mode)) {
        if (drive.partition != 0) return Fail(named + "'" + path + "' is a directory, which has no partitions");
        if (words[0]) return Fail(named + "ro and rw are for images and devices, and '" + path + "' is a directory");
        drive.kind = DriveConfig::Kind::HostDirectory;
    } else if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) {
        drive.kind = DriveConfig::Kind::Image;
        // A device is a real disk: it is written only when asked for.
        drive.readOnly = words[0] ? *words[0] : S_ISBLK(info.st_mode);
    } else {
        return Fail(named + "'" + path + "' is not a directory, an image file or a block device");
    }
    config.Drive(letter) = drive;
    return {};
}

Expected<ClockSetting, std::string> ParseClockOption(const std::string& text) {
    const std::optional<ClockSetting> c = ParseClockText(text);
    if (!c || c->year < 1980 || c->year > 2099)
        return Fail("--clock: expected \"YYYY-MM-DD HH:MM:SS[.ffffff]\" (1980..2099), got '" + text + "'");
    return *c;
}

Expected<void, std::string> ParsePrinterSink(const std::string& option, const std::string& text, PrinterConfig& printer) {
    if (text == "none") {
        printer.kind = PrinterConfig::Kind::None;
        return {};
    }
    if (!text.empty() && text[0] == '|') {
        // The command's words, split at blanks; no shell sees them.
        std::vector<std::string> words;
        std::string word;
        for (char c : text.substr(1)) {
            if (c == ' ' || c == '\t') {
                if (!word.empty()) words.push_back(std::move(word)), word.clear();
            } else {
                word.push_back(c);
            }
        }
        if (!word.empty()) words.push_back(word);
        if (words.empty()) return Fail(option + ": '|' needs a command, as in '|lp -o raw'");
        printer.kind = PrinterConfig::Kind::Command;
        printer.command = std::move(words);
        return {};
    }
    if (text.empty()) return Fail(option + ": expected a file, |COMMAND or none");
    std::error_code ec;
    if (std::filesystem::is_directory(text, ec)) return Fail(option + ": '" + text + "' is a directory");
    printer.kind = PrinterConfig::Kind::File;
    printer.path = std::filesystem::absolute(text, ec).lexically_normal().string();
    return {};
}

Expected<void, std::string> ParsePrinterStatus(const std::string& option, const std::string& text, PrinterConfig& printer) {
    auto value = ParseDigits(text, 16, 0xFF);
    if (!value) return Fail(option + ": expected a status byte in hexadecimal (00 to FF), got '" + text + "'");
    printer.fixedStatus = static_cast<std::uint8_t>(*value);
    if (printer.kind == PrinterConfig::Kind::Absent) printer.kind = PrinterConfig::Kind::None;
    return {};
}

OptionsOutcome ParseOptions(const std::vector<std::string>& arguments, const std::string& currentDirectory,
                            const ProgramIdentity& identity) {
    LaunchOptions options;
    options.machine = MachineConfig::Default(currentDirectory);
    MachineConfig& machine = options.machine;
    CLI::App app{"Ravelton: memory, file and sector editor on a virtual 1995 PC", "ravelton"};
    app.formatter(HelpFormatter());
    app.footer(HelpFooter());
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("--version", identity.title + " (build " + identity.build + ")", "Print the version and exit");
    // An empty value is a bad value like any other, never "not given".
    const CLI::Validator notEmpty(
        [](const std::string& value) { return value.empty() ? std::string("the value is empty") : std::string(); }, "");
    // One value each time the option is given, so that a path after it stays a path argument.
    auto value = [&](const std::string& name, auto& target, const std::string& help) {
        return app.add_option(name, target, help)->check(notEmpty)->allow_extra_args(false);
    };
    // The choices, shown as the placeholder only.
    auto oneOf = [](std::vector<std::string> choices) {
        return CLI::Validator(
            [choices](const std::string& value) {
                if (std::find(choices.begin(), choices.end(), value) != choices.end()) return std::string();
                std::string list;
                for (const std::string& choice : choices) list += (list.empty() ? "" : ", ") + choice;
                return "'" + value + "' is not one of " + list;
            },
            "");
    };
    // Counts are taken as text and read here, digits only (CLI11 would take 0x10, +5 or 010 as octal).
    struct Count {
        const char* name;
        std::uint32_t min, max;
        std::string text;
    };
    Count scale{"--scale", 1, 16, {}}, mouse{"--mouse", 1, 3, {}}, com{"--com", 0, 4, {}}, ems{"--ems", 0, 32768, {}},
        xms{"--xms", 0, 65535, {}};
    auto count = [&](Count& c, const std::string& help) {
        // "{}" in the text is where the range goes.
        std::string text = help;
        text.replace(text.find("{}"), 2, std::to_string(c.min) + " to " + std::to_string(c.max));
        value(c.name, c.text, text)->type_name(c.name == std::string("--ems") || c.name == std::string("--xms") ? "KB" : "N");
    };
    std::string video = "vga", dos, clock;
    std::vector<std::string> drives;
    std::array<std::string, 3> printerSinks, printerStatus;
    bool noMouse = false;
    std::string fpu = "387", mouseType, mouseVersion, xmsVersion, emsVersion, bootDrive;
    std::vector<std::string> residents;
    std::vector<std::string> paths;
    bool readOnly = false;
    app.add_option("PATH", paths,
                   "A DIR, an image FILE (FILE@N: its partition N, FILE@all: each FAT partition) or a block "
                   "device as the next free drive; any other FILE: its DIR, where Ravelton starts, and the first "
                   "such FILE opened in the file editor")
        ->check(notEmpty)
        ->type_name("");
    app.add_flag("--read-only", readOnly, "Every drive read-only for this run (memory stays editable)");
    app.add_flag("--headless", options.headless, "Run without a window, on virtual time, from a script");
    value("--script", options.scriptPath, "Script of keys, clicks, waits and shots (headless)")->type_name("FILE");
    value("--trace", options.tracePath, "Write the event trace to FILE, or - for standard output")->type_name("FILE");
    value("--final-shot", options.finalShot, "PNG written when the script ends while the program runs")->type_name("FILE");
    value("--record", options.recordPath, "Write what the user does in the window to FILE, as a headless script")
        ->type_name("FILE");
    count(scale, "Window of 640x480 times N, {}; without it the largest that fits");
    value("--video", video, "Display adapter")->check(oneOf({"vga", "ega", "cga"}))->type_name("vga|ega|cga");
    count(mouse, "Mouse with N buttons, {}");
    app.add_flag("--no-mouse", noMouse, "No mouse driver");
    value("--mouse-type", mouseType, "Mouse hardware the driver reports")
        ->check(oneOf({"bus", "serial", "inport", "ps2", "hp"}))
        ->type_name("bus|serial|inport|ps2|hp");
    value("--mouse-version", mouseVersion, "Mouse driver version")->type_name("X.YY");
    value("--dos", dos, "DOS version")->type_name("X.YY");
    app.add_flag("--dos-high", machine.dosHigh, "DOS loaded into the high memory area (DOS=HIGH)");
    app.add_flag("--dos-rom", machine.dosInRom, "DOS runs from ROM");
    value("--boot-drive", bootDrive, "The drive DOS was started from")->type_name("X");
    value("--fpu", fpu, "Numeric coprocessor")->check(oneOf({"none", "287", "387"}))->type_name("none|287|387");
    count(com, "N serial ports, {}");
    count(ems, "Expanded memory, {} KB; 0 for none");
    value("--ems-version", emsVersion, "Expanded-memory manager's LIM version")->type_name("X.Y");
    count(xms, "Extended memory, {} KB; 0 for none");
    value("--xms-version", xmsVersion, "Extended-memory driver's XMS version")->type_name("X.YY");
    value("--tsr", residents,
          "Resident DOS extension: print, assign, driver, share, network, cdrom, ansi (each also NAME=notok), "
          "doskey, keyb[=X.YY], graftabl, append, dblspace[=N]")
        ->type_name("NAME[=VALUE]");
    value("--drive", drives,
          "Drive X backed by a DIR, an image FILE, partition N of a disk image (MBR: 1-4 primary, 5-" +
              std::to_string(4 + kMaxLogicalPartitions) + " logical; GPT: 1-" + std::to_string(kMaxGptEntries) +
              " as sfdisk -l numbers them; without @N the first FAT one; @all every FAT one, as X: and the next free "
              "letters) or a block device (read-only unless ,rw); X:= alone is an empty removable drive. A: and B: "
              "are removable. A comma belongs to PATH unless only these words follow it")
        ->type_name("X:=PATH[@N|@all][,ro|,rw][,removable|,fixed]");
    app.add_flag("--list-drives", options.listDrives,
                 "Print the drive table of this run (letter, kind, backing, partition, file system, size, label, "
                 "access) and exit");
    value("--clock", clock, "Start the clock at this local time; without it the clock shows the host's time")
        ->type_name("\"YYYY-MM-DD HH:MM:SS[.ffffff]\"");
    for (std::size_t i = 0; i < 3; ++i) {
        std::string n = std::to_string(i + 1);
        value("--lpt" + n, printerSinks[i], "LPT" + n + ": a FILE to append to, |COMMAND to pipe to, or none")
            ->type_name("FILE|'|COMMAND'|none");
        value("--lpt" + n + "-status", printerStatus[i], "LPT" + n + " always reports this status byte")->type_name("HEX");
    }
    JournalOptionValues journal;
    value("--journal", journal.path, "The write journal FILE (default: $XDG_STATE_HOME/ravelton/journal)")->type_name("FILE");
    app.add_flag("--no-journal", journal.off, "Writes are not journaled (and cannot be undone)");
    value("--journal-limit", journal.limit, "Drop the journal's oldest records past MB megabytes (default 64)")->type_name("MB");
    std::string find;
    CLI::Option* findOption =
        app.add_option("--find", find,
                       "Search each PATH (an image, partition PATH@N, device or file) for PATTERN (text, either case; "
                       "or $ and hex byte pairs, ?? for any byte), print a line for each hit, and stop")
            ->type_name("PATTERN");
    bool history = false;
    app.add_flag("--history", history, "List the write journal, newest first, and stop");
    std::vector<std::string> undo;
    CLI::Option* undoOption = app.add_option("--undo", undo, "Take back the last N writes (default 1) not yet undone, and stop")
                                  ->expected(0, 1)
                                  ->default_str("1")  // what --undo alone gives
                                  ->type_name("[N]")
                                  ->check(notEmpty);
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    // The message echoes what was given: made printable, it stays one line and cannot drive the terminal.
    auto fail = [](const std::string& message) { return OptionsOutcome{std::nullopt, 2, TerminalText("ravelton: " + message)}; };
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return {std::nullopt, 0, app.help()};
    } catch (const CLI::CallForVersion&) {
        return {std::nullopt, 0, app.version()};
    } catch (const CLI::ParseError& e) {
        return fail(OptionErrorText(app, e, arguments));
    }
    if (findOption->count() > 0) {
        if (const CLI::Option* stray = StrayOption(app, {"--find", "PATH"}))
            return fail("--find starts no machine: it takes only a pattern and paths, not " + stray->get_name());
        options.findPattern = find;
        options.findPaths = paths;
        return {options, 0, {}};
    }
    if (auto e = ParseJournalOptions(journal, machine.journal); !e) return fail(e.error());
    if (history || undoOption->count() > 0) {
        if (history && undoOption->count() > 0) return fail("--history and --undo are one at a time");
        const std::string named = history ? "--history" : "--undo";
        if (journal.off) return fail(named + " reads the journal, and --no-journal has none");
        if (const CLI::Option* stray = StrayOption(app, {named, "--journal", "--journal-limit"}))
            return fail(named + " starts no machine: it takes only --journal and --journal-limit, not " + stray->get_name());
        options.journalCommand = history ? JournalCommand::History : JournalCommand::Undo;
        if (!undo.empty()) {
            auto count = ParseNumberOption("--undo", undo.front(), 1, 0xFFFFFFFF);
            if (!count) return fail(count.error());
            options.undoCount = *count;
        }
        return {options, 0, {}};
    }
    // Not given, a count keeps the machine's default.
    auto take = [](const Count& c, auto& target) -> Expected<void, std::string> {
        if (c.text.empty()) return {};
        target = static_cast<std::remove_reference_t<decltype(target)>>(TRY(ParseNumberOption(c.name, c.text, c.min, c.max)));
        return {};
    };
    int mouseButtons = machine.mouseButtons;
    if (auto e = take(scale, options.scale); !e) return fail(e.error());
    if (auto e = take(mouse, mouseButtons); !e) return fail(e.error());
    if (auto e = take(com, machine.serialPorts); !e) return fail(e.error());
    if (auto e = take(ems, machine.emsKilobytes); !e) return fail(e.error());
    if (auto e = take(xms, machine.xmsKilobytes); !e) return fail(e.error());
    static const std::map<std::string, VideoAdapter> kAdapters{
        {"vga", VideoAdapter::Vga}, {"ega", VideoAdapter::Ega}, {"cga", VideoAdapter::Cga}};
    machine.video = kAdapters.at(video);
    machine.mouseButtons = noMouse ? 0 : mouseButtons;
    static const std::map<std::string, Coprocessor> kCoprocessors{
        {"none", Coprocessor::None}, {"287", Coprocessor::I287}, {"387", Coprocessor::I387}};
    machine.coprocessor = kCoprocessors.at(fpu);
    static const std::map<std::string, MouseType> kMice{{"bus", MouseType::Bus},
                                                        {"serial", MouseType::Serial},
                                                        {"inport", MouseType::InPort},
                                                        {"ps2", MouseType::Ps2},
                                                        {"hp", MouseType::Hp}};
    if (noMouse && (!mouseType.empty() || !mouseVersion.empty()))
        return fail("--mouse-type and --mouse-version describe a mouse, and --no-mouse has none");
    if (!mouseType.empty()) machine.mouseType = kMice.at(mouseType);
    if (machine.mouseType == MouseType::Serial && machine.serialPorts == 0 && machine.mouseButtons > 0)
        return fail("--mouse-type serial needs a serial port to sit on (not with --com 0)");
    // Not given, a version too keeps the machine's default.
    auto takeVersion = [](const char* name, const std::string& text, int minorDigits, int majorMax,
                          auto& target) -> Expected<void, std::string> {
        if (text.empty()) return {};
        target =
            static_cast<std::remove_reference_t<decltype(target)>>(TRY(ParseVersionOption(name, text, minorDigits, 1, majorMax)));
        return {};
    };
    if (auto e = takeVersion("--mouse-version", mouseVersion, 2, 99, machine.mouseVersion); !e) return fail(e.error());
    if (auto e = takeVersion("--xms-version", xmsVersion, 2, 9, machine.xmsVersion); !e) return fail(e.error());
    if (auto e = takeVersion("--ems-version", emsVersion, 1, 9, machine.emsVersion); !e) return fail(e.error());
    if (!dos.empty())
        if (auto e = ParseDosVersion(dos, machine.dosMajor, machine.dosMinor); !e) return fail(e.error());
    if ((machine.dosHigh || machine.dosInRom) && machine.dosMajor < 5)
        return fail("--dos-high and --dos-rom need DOS 5.00 or later (see --dos)");
    if (machine.dosHigh && machine.xmsKilobytes == 0)
        return fail("--dos-high needs extended memory for the high memory area (not with --xms 0)");
    for (const std::string& resident : residents)
        if (auto e = ParseResidentOption(resident, machine); !e) return fail(e.error());
    if (!clock.empty()) {
        auto setting = ParseClockOption(clock);
        if (!setting) return fail(setting.error());
        options.machine.clock = *setting;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        std::string n = "--lpt" + std::to_string(i + 1);
        if (!printerSinks[i].empty())
            if (auto e = ParsePrinterSink(n, printerSinks[i], options.machine.printers[i]); !e) return fail(e.error());
        if (!printerStatus[i].empty())
            if (auto e = ParsePrinterStatus(n + "-status", printerStatus[i], options.machine.printers[i]); !e)
                return fail(e.error());
    }
    std::string lettersGiven;
    for (const std::string& drive : drives) {
        if (auto e = ParseDriveOption(drive, machine); !e) return fail(e.error());
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));  // a good form
        if (lettersGiven.find(letter) != std::string::npos)
            return fail("--drive " + drive + ": drive " + letter + ": is given twice");
        lettersGiven.push_back(letter);
    }
    if (auto e = ExpandAllPartitionsTaking(machine, lettersGiven); !e) return fail(e.error());
    if (auto e = AttachPathArguments(paths, lettersGiven, machine); !e) return fail(e.error());
    if (readOnly)
        for (DriveConfig& drive : machine.drives) drive.readOnly = drive.kind != DriveConfig::Kind::None;
    if (auto e = RefuseSharedDisks(machine); !e) return fail(e.error());
    if (options.machine.Drive(options.machine.startDrive).kind == DriveConfig::Kind::None) {
        options.machine.startDrive = 0;
        for (char letter = 'C'; letter <= 'Z' && !options.machine.startDrive; ++letter)
            if (options.machine.Drive(letter).kind != DriveConfig::Kind::None) options.machine.startDrive = letter;
        if (!options.machine.startDrive) return fail("no drive C: to Z: to start on; give one with --drive");
    }
    if (!bootDrive.empty()) {
        if (auto e = ParseBootDrive(bootDrive, machine); !e) return fail(e.error());
    } else if (machine.Drive(machine.bootDrive).kind == DriveConfig::Kind::None) {
        machine.bootDrive = machine.startDrive;  // C: is gone: DOS came from the drive it starts on
    }
    if (options.headless && options.scriptPath.empty()) return fail("--headless needs --script FILE");
    if (!options.headless && (!options.scriptPath.empty() || !options.finalShot.empty()))
        return fail("--script and --final-shot need --headless");
    if (options.headless && options.scale != 0) return fail("--scale is for the window, not --headless");
    if (options.headless && !options.recordPath.empty()) return fail("--record is for the window, not --headless");
    return {options, 0, {}};
}

}  // namespace ravelton::platform
