#pragma once
#include <unistd.h>

#include <cstdint>
#include <span>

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

// Reads into `into` from `offset` until it is full or the file ends, past signals: how many bytes
// were read, or how the read failed. Fewer than asked means the file ends there.
inline Expected<std::size_t, HostError> ReadAt(int fd, std::span<std::uint8_t> into, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < into.size()) {
        ssize_t got = ::pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Fail(LastHostError());
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace ravelton::platform
