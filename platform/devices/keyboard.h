#pragma once
#include <cstdint>
#include <optional>

#include "platform/machine/memory.h"

namespace ravelton::platform {

// The BIOS keyboard buffer and shift state, kept where the BIOS keeps them (0040:001A..003D,
// 0040:0017), so a program that looks at that memory sees the truth.
class Keyboard {
public:
    explicit Keyboard(Memory& memory) : memory_(memory) {}
    void Reset();

    // Puts a key word into the buffer; false when the buffer is full (the BIOS beeps and drops it).
    bool Push(std::uint16_t word);
    std::optional<std::uint16_t> Peek() const;
    std::optional<std::uint16_t> Pop();
    bool Empty() const { return !Peek(); }
    // How many more words the buffer takes now.
    int Room() const;
    void Clear();

    std::uint8_t ShiftFlags() const;
    // Sets the modifier bits (shift, ctrl, alt) leaving the lock and insert bits alone.
    void SetModifierFlags(std::uint8_t modifiers);
    // Sets the modifier and lock bits as the real keys have them, leaving the insert bit alone.
    void SetKeyState(std::uint8_t flags);

private:
    std::uint16_t Next(std::uint16_t pointer) const;
    std::uint16_t Start() const;
    std::uint16_t End() const;
    Memory& memory_;
};

}  // namespace ravelton::platform
