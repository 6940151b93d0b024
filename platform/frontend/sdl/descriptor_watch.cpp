#include "platform/frontend/sdl/descriptor_watch.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>

namespace ravelton::platform {

DescriptorWatch::DescriptorWatch(int fd, Uint32 eventType) : eventType_(eventType), stop_(::eventfd(0, EFD_CLOEXEC)) {
    if (stop_) thread_ = std::thread([this, fd] { Watch(fd); });
}

DescriptorWatch::~DescriptorWatch() {
    if (!Watching()) return;
    const std::uint64_t one = 1;
    while (::write(stop_.Get(), &one, sizeof one) < 0 && errno == EINTR) {}
    thread_.join();
    SDL_FlushEvent(eventType_);
}

void DescriptorWatch::Watch(int fd) const {
    pollfd watched[] = {{fd, POLLIN, 0}, {stop_.Get(), POLLIN, 0}};
    int ready = 0;
    do {
        ready = ::poll(watched, 2, -1);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0 || watched[1].revents != 0) return;
    SDL_Event event{};
    event.type = eventType_;
    SDL_PushEvent(&event);
}

}  // namespace ravelton::platform
