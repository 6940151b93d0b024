#include "platform/frontend/launcher/output_files.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

namespace ravelton::platform {
namespace {

// The first words of the trace's lines; a trace holds nothing else.
constexpr std::array<std::string_view, 8> kTraceWords{"beep", "chirp", "tone", "mode", "alert", "exec", "print", "exit"};

bool IsTraceLine(std::string_view line) {
    for (char c : line)
        if (c < 0x20 || c > 0x7E) return false;
    for (std::string_view word : kTraceWords)
        if (line.substr(0, word.size()) == word && (line.size() == word.size() || line[word.size()] == ' ')) return true;
    return false;
}

// A trace is kept as it is (standard output's is compared whole), so an earlier one is known by
// every line being a trace line; a disk image or a text of any other kind fails at once.
bool EarlierTrace(std::ifstream& in) {
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) return false;  // a trace ends every line
        if (!IsTraceLine(line)) return false;
    }
    return true;
}

bool EarlierRecording(std::ifstream& in) {
    std::string line;
    return std::getline(in, line) && !in.eof() && line == kRecordingHead;
}

Expected<void, std::string> CheckOne(const std::string& option, const std::string& path, const MachineConfig& machine) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};  // a new file; a failure to make it is told at the open
    if (S_ISBLK(st.st_mode)) return Fail(option + " " + path + " is a block device; give a file");
    if (!S_ISREG(st.st_mode)) return {};  // /dev/null, a terminal, a pipe: nothing to lose
    // A drive's image, or the disk a partition drive is on. A host-directory drive is no reason
    // to refuse: C: is the current directory by default, and its files are kept by the rule below.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const DriveConfig& drive = machine.Drive(letter);
        struct stat image {};
        if (drive.kind == DriveConfig::Kind::Image && ::stat(drive.hostPath.c_str(), &image) == 0 && image.st_dev == st.st_dev &&
            image.st_ino == st.st_ino)
            return Fail(option + " " + path + " is the image of drive " + std::string(1, letter) + ":; give another file");
    }
    if (st.st_size == 0) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot read " + option + " " + path + ": " + std::strerror(errno));
    bool trace = option == "--trace";
    if (trace ? EarlierTrace(in) : EarlierRecording(in)) return {};
    return Fail(option + " " + path + " is there and is not an earlier " + (trace ? "trace" : "recording") +
                "; give another file or remove it");
}

}  // namespace

Expected<void, std::string> CheckOutputFiles(const std::string& tracePath, const std::string& recordPath,
                                             const MachineConfig& machine) {
    bool traceFile = !tracePath.empty() && tracePath != "-";
    if (traceFile) TRY(CheckOne("--trace", tracePath, machine));
    if (!recordPath.empty()) TRY(CheckOne("--record", recordPath, machine));
    if (traceFile && !recordPath.empty()) {
        struct stat a {
        }, b{};
        bool same = tracePath == recordPath || (::stat(tracePath.c_str(), &a) == 0 && ::stat(recordPath.c_str(), &b) == 0 &&
                                                a.st_dev == b.st_dev && a.st_ino == b.st_ino && S_ISREG(a.st_mode));
        if (same) return Fail("--trace and --record name the same file " + recordPath + "; give two");
    }
    return {};
}

}  // namespace ravelton::platform
