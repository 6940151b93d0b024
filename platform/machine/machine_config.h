#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ravelton::platform {

enum class VideoAdapter { Vga, Ega, Cga };

// What backs one drive letter.
struct DriveConfig {
    enum class Kind {
        None,
        HostDirectory,   // files only: a directory of the host
        EmptyRemovable,  // a drive with no disk in it
        Image,           // sectors: a raw image file, an MBR-partitioned disk image or a block device node
    };
    Kind kind = Kind::None;
    std::string hostPath;  // the directory, image file or device node
    bool removable = false;
    // Image: the partition of an MBR disk (1-4 primary, 5.. logical); 0 for the whole image, or
    // for a partitioned one its first FAT partition.
    int partition = 0;
    bool readOnly = false;  // Image: writes fail as on a write-protected disk
};

// What a parallel port's printer is on the host.
struct PrinterConfig {
    enum class Kind { Absent, None, File, Command };
    Kind kind = Kind::Absent;  // Absent: no port at all; None: a port with no printer on it
    std::string path;          // File: bytes are appended raw
    std::vector<std::string> command;  // Command: run without a shell, bytes on its standard input
    std::optional<std::uint8_t> fixedStatus;  // the status byte the port reports, whatever the sink
};

// A calendar date and time of day, as the machine's clock starts.
struct ClockSetting {
    int year = 1995, month = 7, day = 8, hour = 12, minute = 0, second = 0;
};

// Everything the virtual PC has. The launcher builds it from its options; tests build it in code.
struct MachineConfig {
    VideoAdapter video = VideoAdapter::Vga;
    int mouseButtons = 2;  // 0 = no mouse driver
    int dosMajor = 6, dosMinor = 22;
    std::uint32_t emsKilobytes = 4096;  // 0 = no expanded-memory manager
    std::uint32_t xmsKilobytes = 15360;  // 0 = no extended-memory driver
    std::array<DriveConfig, 26> drives{};
    char startDrive = 'C';
    std::optional<ClockSetting> clock;  // nullopt: the host's local time at start
    std::array<PrinterConfig, 3> printers{};  // LPT1..LPT3
    // The host directory the machine was started in: where the command interpreter starts when
    // the current drive has no host directory behind it.
    std::string startDirectory;
    // The user's shell that the command interpreter runs; empty: $SHELL, else /bin/sh.
    std::string shell;

    // The defaults a run without options gets: A: an empty floppy drive, C: the given directory,
    // LPT1 appending to LPT1.PRN there.
    static MachineConfig Default(const std::string& currentHostDirectory);

    DriveConfig& Drive(char letter) { return drives[static_cast<std::size_t>(letter - 'A')]; }
    const DriveConfig& Drive(char letter) const { return drives[static_cast<std::size_t>(letter - 'A')]; }
};

}  // namespace ravelton::platform
