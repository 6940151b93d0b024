#include "platform/machine/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace ravelton::platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// A signal handler can reach nothing else: these are the only state it shares with the run.
std::atomic<bool> raised{false};
std::atomic<int> wakeRead{-1}, wakeWrite{-1};
struct sigaction previous[std::size(kSignals)];

void Note(int) {
    const int saved = errno;
    raised.store(true);
    const char byte = 1;
    if (int fd = wakeWrite.load(); fd >= 0) (void)!::write(fd, &byte, 1);
    errno = saved;
}

}  // namespace

EndSignals::EndSignals() {
    raised.store(false);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead.store(ends[0]);
        wakeWrite.store(ends[1]);
    }
    struct sigaction noting {};
    noting.sa_handler = Note;
    sigemptyset(&noting.sa_mask);
    noting.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &noting, &previous[i]);
}

EndSignals::~EndSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous[i], nullptr);
    for (std::atomic<int>* fd : {&wakeWrite, &wakeRead})
        if (int old = fd->exchange(-1); old >= 0) ::close(old);
}

bool EndSignals::Raised() { return raised.load(); }

int EndSignals::WakeFd() { return wakeRead.load(); }

}  // namespace ravelton::platform
