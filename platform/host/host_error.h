#pragma once
// A host call that failed, by the errno it set: the one form a host failure takes inside the
// platform until storage/host_errors.h or storage/disk_error.h turns it into what DOS reports,
// or std::strerror into words.
#include <cerrno>

namespace ravelton::platform {

struct HostError {
    int code = 0;
    friend bool operator==(HostError, HostError) = default;
};

// What the host call that just failed set in errno.
inline HostError LastHostError() { return {errno}; }

}  // namespace ravelton::platform
