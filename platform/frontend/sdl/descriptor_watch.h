#pragma once
#include <SDL.h>

#include <thread>

#include "platform/host/unique_fd.h"

namespace ravelton::platform {

// SDL's event wait cannot watch a descriptor of ours, so while a watch lives a thread of its own
// sleeps in poll() on the descriptor and, once it has something to read (or has hung up), pushes
// one event of the given type, which wakes the event wait. The thread does nothing else, touches
// nothing but SDL's event queue, and is gone when the watch is: the event wait and this thread
// are all that run, and only for the wait that asked for the descriptor, or, on the terminal
// signals' pipe, for the window's life.
class DescriptorWatch {
public:
    DescriptorWatch(int fd, Uint32 eventType);
    // Stops the thread and drops its event if the wait did not take it.
    ~DescriptorWatch();
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

    // False when the host had no descriptor left to stop a thread with: nothing is watched.
    bool Watching() const { return thread_.joinable(); }
    bool IsItsEvent(const SDL_Event& event) const { return event.type == eventType_; }

private:
    void Watch(int fd) const;

    Uint32 eventType_;
    UniqueFd stop_;  // an eventfd: readable once the watch is to end
    std::thread thread_;
};

}  // namespace ravelton::platform
