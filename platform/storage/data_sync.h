#pragma once
#include <unistd.h>

#include "platform/host/host_error.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

// Makes a file's written bytes durable, or says how the data sync failed. A signal that
// interrupts it is no failure.
inline Expected<void, HostError> DataSync(int fd) {
    while (::fdatasync(fd) != 0)
        if (errno != EINTR) return Fail(LastHostError());
    return {};
}

}  // namespace ravelton::platform
