#pragma once
#include <cstdint>
#include <optional>

#include "platform/machine/frontend.h"
#include "platform/machine/memory.h"

namespace ravelton::platform {

// A key the user typed, with the shift state as it was taken.
struct TypedKey {
    std::uint16_t word = 0;
    std::uint8_t flags = 0;
};

// What a shell session needs of the machine it runs on, so that the shell stands below the
// machine: the text screen's memory, the front-end's time, the bell, the keys, and the wait
// that the shell's output also ends.
class ShellConsole {
public:
    virtual ~ShellConsole() = default;
    virtual Memory& Mem() = 0;
    virtual Frontend& Front() = 0;
    virtual void Bell() = 0;
    // Until input, or until wakeFd has something to read.
    virtual void ShellWaitPoint(int wakeFd) = 0;
    virtual bool QuitRequested() const = 0;
    // Takes the next key from the buffer as INT 16h does; nullopt when it is empty.
    virtual std::optional<TypedKey> TakeKey() = 0;
};

}  // namespace ravelton::platform
