#pragma once
// The owner of one host file descriptor: closed when the owner goes, however its scope is left.
#include <unistd.h>

#include <utility>

#include "platform/host/host_error.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    explicit operator bool() const { return Valid(); }
    // Gives the descriptor up without closing it.
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now, for the callers to whom a failed close means lost data.
    Expected<void, HostError> Close() {
        int fd = Release();
        if (fd < 0 || ::close(fd) == 0) return {};
        return Fail(LastHostError());
    }

private:
    int fd_ = -1;
};

}  // namespace ravelton::platform
