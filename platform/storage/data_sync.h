#pragma once
#include <unistd.h>

#include <cerrno>

namespace ravelton::platform {

// Makes a file's written bytes durable: 0, or the errno of the data sync that failed. A signal
// that interrupts it is no failure.
inline int DataSync(int fd) {
    while (::fdatasync(fd) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

}  // namespace ravelton::platform
