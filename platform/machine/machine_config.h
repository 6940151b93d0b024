#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ravelton::platform {

enum class VideoAdapter { Vga, Ega, Cga };

// How a host directory keeps paths inside itself: by the kernel's openat2 (walking them where the
// kernel has none), or always by walking them one name at a time, as on such kernels.
enum class Confinement { Kernel, Walk };

// What backs one drive letter.
struct DriveConfig {
    enum class Kind {
        None,
        HostDirectory,   // files only: a directory of the host
        EmptyRemovable,  // a drive with no disk in it
        Image,           // sectors: a raw image file, a partition of an MBR or GPT disk image, or a block device node
    };
    Kind kind = Kind::None;
    std::string hostPath;  // the directory, image file or device node
    bool removable = false;
    // Image: the partition of an MBR disk (1-4 primary, 5 and on logical) or of a GPT disk (its
    // entry, from 1); 0 for the whole image, or for a partitioned one its first FAT partition.
    // kAllFatPartitions, every FAT partition, is for the launcher to turn into one drive each.
    int partition = 0;
    static constexpr int kAllFatPartitions = -1;
    // Writes fail as on a write-protected disk: an image is opened for reading only, a host
    // directory's files are opened for reading only and none is made, removed or changed.
    bool readOnly = false;
    // HostDirectory: Walk takes the way of kernels without openat2 on every kernel (for tests).
    Confinement confinement = Confinement::Kernel;
    // Image: given as a path argument, so the user chose no drive for it; the launcher says on
    // standard error why a volume that serves only its sectors has no files.
    bool sayWhenSectorsOnly = false;
};

// What a parallel port's printer is on the host.
struct PrinterConfig {
    enum class Kind { Absent, None, File, Command };
    Kind kind = Kind::Absent;                 // Absent: no port at all; None: a port with no printer on it
    std::string path;                         // File: bytes are appended raw
    std::vector<std::string> command;         // Command: run without a shell, bytes on its standard input
    std::optional<std::uint8_t> fixedStatus;  // the status byte the port reports, whatever the sink
};

// Where an append to the write journal can be stopped by a test, to see what a crash there leaves.
enum class JournalPoint {
    HalfAppended,  // half of the record's bytes are in the journal file
    Recorded,      // the record is durable; the write it describes is not made yet
};

// The write journal: every write to a host file, an image or a device is recorded there first.
struct JournalConfig {
    std::string path;                                    // empty: no journal
    std::uint64_t limitBytes = std::uint64_t{64} << 20;  // past this the oldest records are dropped
    // How a write refused for want of its record is reported (one line); unset: standard error.
    std::function<void(const std::string&)> report;
    // Tests only: called at each point of an append, so a test can end the process there.
    std::function<void(JournalPoint)> testPoint;
};

// A calendar date and time of day, as the machine's clock starts.
struct ClockSetting {
    int year = 1995, month = 7, day = 8, hour = 12, minute = 0, second = 0;
    int microsecond = 0;
};

// The host's wall clock at one moment: UTC, and how far the local time is ahead of it then.
struct HostTime {
    std::int64_t utcMicros = 0;  // since 1970-01-01 00:00 UTC
    std::int32_t utcOffsetSeconds = 0;
    std::int64_t LocalMicros() const { return utcMicros + std::int64_t{utcOffsetSeconds} * 1'000'000; }
};
// Where a clock that shows the host's time reads it, at each read.
using HostClock = std::function<HostTime()>;

// The numeric coprocessor beside the CPU.
enum class Coprocessor { None, I287, I387 };

// What the mouse driver reports as its hardware (INT 33h AX=0024h CH).
enum class MouseType { Bus = 1, Serial = 2, InPort = 3, Ps2 = 4, Hp = 5 };

// The resident DOS extensions that answer their multiplex installation checks.
enum class Resident { Print, Assign, Driver, Share, Network, Cdrom, Ansi, DosKey, Keyb, Graftabl, Append, DoubleSpace };
inline constexpr std::size_t kResidentCount = 12;

struct ResidentConfig {
    enum class State { Absent, Installed, NotOkToInstall };  // NotOkToInstall: its check answers AL=01h
    State state = State::Absent;
    std::uint16_t version = 0;  // KEYB: BH major, BL minor (binary); DoubleSpace: the DX of its check
};

// Everything the virtual PC has. The launcher builds it from its options; tests build it in code.
struct MachineConfig {
    VideoAdapter video = VideoAdapter::Vga;
    int mouseButtons = 2;  // 0 = no mouse driver
    MouseType mouseType = MouseType::Ps2;
    std::uint16_t mouseVersion = 0x0826;  // BCD, as the driver reports it: 8.26
    int dosMajor = 6, dosMinor = 22;
    bool dosHigh = false;  // DOS=HIGH: the kernel in the high memory area (DOS 5 on, with XMS)
    bool dosInRom = false;
    char bootDrive = 'C';
    Coprocessor coprocessor = Coprocessor::I387;
    int serialPorts = 2;  // COM1..COM4
    bool gamePort = true;
    std::uint32_t emsKilobytes = 4096;                       // 0 = no expanded-memory manager
    std::uint8_t emsVersion = 0x40;                          // BCD major.minor nibbles: 4.0
    std::uint32_t xmsKilobytes = 15360;                      // 0 = no extended-memory driver
    std::uint16_t xmsVersion = 0x0300;                       // BCD: 3.00
    std::uint32_t xmsInUseKilobytes = 0;                     // held by other programs: not free
    std::array<ResidentConfig, kResidentCount> residents{};  // none resident
    std::array<DriveConfig, 26> drives{};
    char startDrive = 'C';
    std::optional<ClockSetting> clock;  // where the clock starts; nullopt: the host's local time then
    // Set: the clock shows the host's local time as it is at each read, this source's, so that it
    // follows a change of the host's clock or zone; the program's own changes are kept as an
    // offset. Then `clock`, when given, is the host's time at the machine's time 0. Unset: the
    // clock runs on machine time from its start (headless, virtual time: a run is repeatable).
    HostClock hostClock;
    std::array<PrinterConfig, 3> printers{};  // LPT1..LPT3
    // The host directory the machine was started in: where the command interpreter starts when
    // the current drive has no host directory behind it.
    std::string startDirectory;
    // A file of the start directory, by its DOS name, that the program opens at once, as a user
    // typing "RAVELTON NOTES.TXT" would have it: DOS hands it over as the command tail of the
    // program's PSP. Empty: the program is started without one.
    std::string startFile;
    // The user's shell that the command interpreter runs; empty: $SHELL, else /bin/sh.
    std::string shell;
    // None unless asked for: the launcher gives its runs the user's journal, tests a temporary one.
    JournalConfig journal;
    // Host files that DOS finds and opens, for reading only, for a bare name (no drive, no
    // directory) when the current directory has no file of that name: the help text installed
    // with the program. No drive shows them.
    std::vector<std::string> fallbackFiles;

    // The defaults a run without options gets: A: an empty floppy drive, C: the given directory,
    // LPT1 appending to LPT1.PRN there.
    static MachineConfig Default(const std::string& currentHostDirectory);

    ResidentConfig& Tsr(Resident r) { return residents[static_cast<std::size_t>(r)]; }
    const ResidentConfig& Tsr(Resident r) const { return residents[static_cast<std::size_t>(r)]; }
    DriveConfig& Drive(char letter) { return drives[static_cast<std::size_t>(letter - 'A')]; }
    const DriveConfig& Drive(char letter) const { return drives[static_cast<std::size_t>(letter - 'A')]; }
};

}  // namespace ravelton::platform
