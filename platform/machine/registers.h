#pragma once
#include <cstdint>

namespace ravelton::platform {

// The 8086 register file as a software interrupt sees it. Services read and write it through
// the named accessors only.
struct Registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, sp = 0;
    std::uint16_t ds = 0, es = 0, ss = 0, flags = 0x0202;

    static constexpr std::uint16_t kCarry = 0x0001;
    static constexpr std::uint16_t kZero = 0x0040;

    std::uint8_t al() const { return Low(ax); }
    std::uint8_t ah() const { return High(ax); }
    std::uint8_t bl() const { return Low(bx); }
    std::uint8_t bh() const { return High(bx); }
    std::uint8_t cl() const { return Low(cx); }
    std::uint8_t ch() const { return High(cx); }
    std::uint8_t dl() const { return Low(dx); }
    std::uint8_t dh() const { return High(dx); }
    void setAl(std::uint8_t v) { SetLow(ax, v); }
    void setAh(std::uint8_t v) { SetHigh(ax, v); }
    void setBl(std::uint8_t v) { SetLow(bx, v); }
    void setBh(std::uint8_t v) { SetHigh(bx, v); }
    void setCl(std::uint8_t v) { SetLow(cx, v); }
    void setCh(std::uint8_t v) { SetHigh(cx, v); }
    void setDl(std::uint8_t v) { SetLow(dx, v); }
    void setDh(std::uint8_t v) { SetHigh(dx, v); }

    bool carry() const { return (flags & kCarry) != 0; }
    void setCarry(bool on) { SetFlag(kCarry, on); }
    bool zero() const { return (flags & kZero) != 0; }
    void setZero(bool on) { SetFlag(kZero, on); }

    // The usual DOS error return: carry set, error code in AX.
    void FailWith(std::uint16_t code) {
        ax = code;
        setCarry(true);
    }
    void Succeed() { setCarry(false); }

private:
    static std::uint8_t Low(std::uint16_t r) { return static_cast<std::uint8_t>(r & 0xFF); }
    static std::uint8_t High(std::uint16_t r) { return static_cast<std::uint8_t>(r >> 8); }
    static void SetLow(std::uint16_t& r, std::uint8_t v) { r = static_cast<std::uint16_t>((r & 0xFF00) | v); }
    static void SetHigh(std::uint16_t& r, std::uint8_t v) { r = static_cast<std::uint16_t>((r & 0x00FF) | (v << 8)); }
    void SetFlag(std::uint16_t bit, bool on) { flags = static_cast<std::uint16_t>(on ? (flags | bit) : (flags & ~bit)); }
};

}  // namespace ravelton::platform
