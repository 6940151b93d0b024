#include "platform/frontend/headless/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/unique_fd.h"

namespace ravelton::platform {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

std::string TooLarge(const std::string& path) {
    return "script " + path + " is larger than " + std::to_string(kMaxScriptFileBytes) + " bytes";
}

// Why a file of this kind and size is not taken.
Expected<void, std::string> Refusal(const std::string& path, const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return Fail("script " + path + " is " + KindOf(info.st_mode) + ", not a regular file");
    if (static_cast<unsigned long long>(info.st_size) > kMaxScriptFileBytes) return Fail(TooLarge(path));
    return {};
}

Unexpected<std::string> CannotRead(const std::string& path, int error) {
    return Fail("cannot read script " + path + ": " + std::strerror(error));
}

}  // namespace

Expected<std::string, std::string> ReadScriptFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return CannotRead(path, errno);
    TRY(Refusal(path, info));
    // Non-blocking, so that a FIFO put in the file's place since the look above is not waited on.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file) return CannotRead(path, errno);
    if (::fstat(file.Get(), &info) != 0) return CannotRead(path, errno);
    TRY(Refusal(path, info));

    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return CannotRead(path, errno);
        if (got == 0) break;
        // A file that grows while it is read is held to the same bound.
        if (text.size() + static_cast<std::size_t>(got) > kMaxScriptFileBytes) return Fail(TooLarge(path));
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace ravelton::platform
