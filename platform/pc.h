#pragma once
#include <cstdint>
#include <span>

#include "platform/machine/address.h"
#include "platform/machine/registers.h"

namespace ravelton::platform {

class ScreenLayer;

// Where DOS put the program: its PSP and the segments its code runs with.
struct ProgramImage {
    std::uint16_t pspSegment = 0;
    std::uint16_t dataSegment = 0;  // DS = SS: the program's own 64 KB of data and stack
    std::uint16_t stackPointer = 0;
};

// Everything the program may reach of the machine it runs on.
class Pc {
public:
    virtual ~Pc() = default;
    // Issues software interrupt n with the given registers; results come back in them.
    virtual void Interrupt(std::uint8_t number, Registers& regs) = 0;
    // A far call with the given registers, as to a driver's entry point (the XMS driver's);
    // results come back in them. An address with no code behind it returns at once.
    virtual void CallFar(FarPointer entry, Registers& regs) = 0;
    virtual std::uint8_t ReadMemory(std::uint32_t linear) = 0;
    virtual void WriteMemory(std::uint32_t linear, std::uint8_t value) = 0;
    // A run of bytes from `linear` on, as that many reads in address order would give them: a
    // program that scans a large buffer reads it at memory speed.
    virtual void ReadMemoryRun(std::uint32_t linear, std::span<std::uint8_t> into) {
        for (std::uint8_t& b : into) b = ReadMemory(linear++);
    }
    virtual void OutPort(std::uint16_t port, std::uint8_t value) = 0;
    virtual std::uint8_t InPort(std::uint16_t port) = 0;
    virtual ScreenLayer& Screen() = 0;
    virtual ProgramImage Image() const = 0;
};

}  // namespace ravelton::platform
