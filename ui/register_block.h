#pragma once
#include <cstdint>

#include "platform/machine/registers.h"

namespace ravelton::platform {
class Pc;
}

namespace ravelton {

// The one register record through which the program asks DOS, the BIOS and the drivers for
// services. Created zeroed, never reset: a slot keeps what the last call left in it.
class RegisterBlock {
public:
    std::uint32_t AX = 0, BX = 0, CX = 0, DX = 0, SI = 0, DI = 0, BP = 0, SP = 0;
    std::uint16_t FLAGS = 0, DS = 0, ES = 0, SS = 0;

    std::uint16_t ax() const { return Word(AX); }
    std::uint16_t bx() const { return Word(BX); }
    std::uint16_t cx() const { return Word(CX); }
    std::uint16_t dx() const { return Word(DX); }
    std::uint8_t al() const { return Low(AX); }
    std::uint8_t ah() const { return High(AX); }
    std::uint8_t bl() const { return Low(BX); }
    std::uint8_t bh() const { return High(BX); }
    std::uint8_t cl() const { return Low(CX); }
    std::uint8_t ch() const { return High(CX); }
    std::uint8_t dl() const { return Low(DX); }
    std::uint8_t dh() const { return High(DX); }
    void setAx(std::uint32_t v) { AX = v; }
    void setBx(std::uint32_t v) { BX = v; }
    void setCx(std::uint32_t v) { CX = v; }
    void setDx(std::uint32_t v) { DX = v; }
    void setAl(std::uint8_t v) { SetLow(AX, v); }
    void setAh(std::uint8_t v) { SetHigh(AX, v); }
    void setBl(std::uint8_t v) { SetLow(BX, v); }
    void setBh(std::uint8_t v) { SetHigh(BX, v); }
    void setCl(std::uint8_t v) { SetLow(CX, v); }
    void setCh(std::uint8_t v) { SetHigh(CX, v); }
    void setDl(std::uint8_t v) { SetLow(DX, v); }
    void setDh(std::uint8_t v) { SetHigh(DX, v); }
    bool carry() const { return (FLAGS & 1) != 0; }

private:
    static std::uint16_t Word(std::uint32_t slot) { return static_cast<std::uint16_t>(slot & 0xFFFF); }
    static std::uint8_t Low(std::uint32_t slot) { return static_cast<std::uint8_t>(slot & 0xFF); }
    static std::uint8_t High(std::uint32_t slot) { return static_cast<std::uint8_t>((slot >> 8) & 0xFF); }
    static void SetLow(std::uint32_t& slot, std::uint8_t v) { slot = (slot & ~0xFFu) | v; }
    static void SetHigh(std::uint32_t& slot, std::uint8_t v) { slot = (slot & ~0xFF00u) | (std::uint32_t{v} << 8); }
};

// Loads the registers from the block, issues software interrupt n and stores every register
// back, with SP, SS and the flags as the service returned them.
void CallInterrupt(platform::Pc& pc, RegisterBlock& block, int n);
// The same for a far call of a driver's entry point at segment:offset.
void CallFar(platform::Pc& pc, RegisterBlock& block, std::uint16_t segment, std::uint16_t offset);
// Software interrupt n from the given registers, the block untouched; the registers it returned.
platform::Registers Service(platform::Pc& pc, int n, platform::Registers regs);

}  // namespace ravelton
