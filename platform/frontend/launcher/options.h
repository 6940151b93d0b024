#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine_config.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

// What a run does instead of starting the machine: list the write journal, or undo from it.
enum class JournalCommand { None, History, Undo };

struct LaunchOptions {
    JournalCommand journalCommand = JournalCommand::None;
    std::uint32_t undoCount = 1;
    bool headless = false;
    std::string scriptPath;
    std::string tracePath;  // "-" for standard output
    std::string finalShot;
    int scale = 0;                           // the window's: 640x480 times this, 0 for the largest that fits
    bool listDrives = false;                 // print the drive table and stop
    std::optional<std::string> findPattern;  // --find: search findPaths for it and stop
    std::vector<std::string> findPaths;
    std::string recordPath;  // the window's input written here as a headless script
    MachineConfig machine;
};

struct OptionsOutcome {
    std::optional<LaunchOptions> options;  // nullopt: stop with exitCode
    int exitCode = 0;
    std::string message;  // for stderr (an error) or stdout (help)
};

// Who is being started, for --version and the window's title.
struct ProgramIdentity {
    std::string title;  // the program's own, "Ravelton v2.7"
    std::string build;  // this build's version
};

// Reads the command line. currentDirectory backs C: unless a --drive option or a path says otherwise.
OptionsOutcome ParseOptions(const std::vector<std::string>& arguments, const std::string& currentDirectory,
                            const ProgramIdentity& identity = {});

// The value parsers: each gives the value it read (or fills in what it was given), or the reason
// it was refused.

// Plain digits of the base, without sign, blank or 0x prefix, of a value at most max.
std::optional<std::uint32_t> ParseDigits(std::string_view text, int base, std::uint32_t max);
// A number option's value: plain decimal digits, from min to max.
Expected<std::uint32_t, std::string> ParseNumberOption(const std::string& option, const std::string& text, std::uint32_t min,
                                                       std::uint32_t max);
// PATH[@N|@all], as --drive and the path arguments take it: the path and the partition its
// suffix names (0 without one; DriveConfig::kAllFatPartitions for @all). An "@" followed by
// anything but digits or "all" is part of the path, and so is any "@" of a file that exists by
// the whole name; refused as ambiguous when the name before the "@" exists too.
struct DrivePath {
    std::string path;
    int partition = 0;
};
Expected<DrivePath, std::string> ParseDrivePath(const std::string& text);
Expected<void, std::string> ParseDriveOption(const std::string& text, MachineConfig& config);
// Each image drive given as PATH@all becomes one drive per FAT partition of its disk, in table
// order: the first keeps the letter, the others take the next free letters after it (C: on).
Expected<void, std::string> ExpandAllPartitions(MachineConfig& config);
// "YYYY-MM-DD HH:MM:SS", perhaps with a fraction of the second (".f" to ".ffffff"), in 1980..2099.
// ClockText (devices/clock.h) writes the value that gives a setting.
Expected<ClockSetting, std::string> ParseClockOption(const std::string& text);
Expected<void, std::string> ParseDosVersion(const std::string& text, int& major, int& minor);
// A version X.Y (minorDigits 1) or X.YY (2) into the BCD form drivers report: 4.0 as 40h, 3.00 as 0300h.
Expected<std::uint16_t, std::string> ParseVersionOption(const std::string& option, const std::string& text, int minorDigits,
                                                        int majorMin, int majorMax);
// After the drives: the letter must be one of them.
Expected<void, std::string> ParseBootDrive(const std::string& text, MachineConfig& config);
// NAME[=VALUE] of a resident extension; after the DOS version, which KEYB takes by default.
Expected<void, std::string> ParseResidentOption(const std::string& text, MachineConfig& config);
Expected<void, std::string> ParsePrinterSink(const std::string& option, const std::string& text, PrinterConfig& printer);
Expected<void, std::string> ParsePrinterStatus(const std::string& option, const std::string& text, PrinterConfig& printer);

// Where the journal is unless --journal says otherwise: $XDG_STATE_HOME/ravelton/journal, else
// ~/.local/state/ravelton/journal; nullopt when there is no home directory to put it in.
std::optional<std::string> DefaultJournalPath();
// The write journal's options, as given (empty when not).
struct JournalOptionValues {
    std::string path, limit;
    bool off = false;
};
Expected<void, std::string> ParseJournalOptions(const JournalOptionValues& given, JournalConfig& journal);

}  // namespace ravelton::platform
