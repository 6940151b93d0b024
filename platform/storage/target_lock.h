#pragma once
#include <cstdint>
#include <string>

#include "platform/host/unique_fd.h"

namespace ravelton::platform {

// The one target (image, device or host file) a machine holds locked against every other
// Ravelton process that writes it: an flock on the target itself, so that runs with different
// journals are kept apart too. A read or a write of a writable target takes it, and the machine
// lets go of it when it next waits for input, so that the check of the bytes on disk before a
// write, the write's record and the write itself are one step no other run comes between; an
// undo takes the same lock for each record it takes back. One target at a time: taking another
// lets go of the first, so two runs never wait for each other over two targets, and one run with
// two drives on one file never waits for itself.
class TargetLock {
public:
    TargetLock() = default;
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;
    ~TargetLock() { Release(); }

    // Holds the file open as `fd` locked, waiting while another run holds it, or says how the
    // lock failed.
    Expected<void, HostError> Take(int fd);
    void Release();

private:
    // A descriptor of its own on the target's open file, whose lock lasts while the target's own
    // descriptor is closed and opened again (a host file the program closes between its check
    // and its write).
    UniqueFd held_;
    std::uint64_t device_ = 0, inode_ = 0;
};

// Whether the file open as `fd` is the one at `path` (a drive's file that is the journal itself,
// whose own lock the journal takes: under the target lock too, the run would wait for itself).
bool IsFileAt(int fd, const std::string& path);

}  // namespace ravelton::platform
