#pragma once
// INT 21h and INT 25h/26h called from a test, with names and buffers in the program's data
// segment.
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "platform/machine/machine.h"
#include "tests/disk_images.h"

namespace ravelton::testing {

using platform::FarPointer;
using platform::Registers;

// A find's answer as the DTA holds it.
struct Listed {
    std::string name;
    std::uint8_t attributes;
    std::uint32_t size;
    std::uint16_t date, time;
    bool operator==(const Listed&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Listed& l) {
        return out << l.name << " attr " << int{l.attributes} << " size " << l.size << " date " << l.date << " time " << l.time;
    }
};

class DosCalls {
public:
    static constexpr std::uint16_t kName = 0x100, kDta = 0x400, kPacket = 0x600, kBuffer = 0x1000, kChunk = 0x1000;

    explicit DosCalls(platform::Machine& pc) : pc_(pc), ds_(pc.Image().dataSegment) {}

    Registers Call(std::uint16_t ax, const std::string& text = "", std::uint16_t cx = 0, std::uint16_t bx = 0,
                   std::uint16_t dx = kName) {
        if (!text.empty()) pc_.Mem().WriteBytes(Linear(kName), text + '\0');
        Registers r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        r.ds = ds_;
        pc_.Interrupt(0x21, r);
        return r;
    }
    // Every match of a find, in directory order; dates of directories left out when asked.
    std::vector<Listed> Find(const std::string& pattern, std::uint8_t attributes) {
        Call(0x1A00, "", 0, 0, kDta);
        std::vector<Listed> found;
        for (Registers r = Call(0x4E00, pattern, attributes); !r.carry(); r = Call(0x4F00)) {
            platform::Memory& mem = pc_.Mem();
            found.push_back({mem.ReadAsciiz(Linear(kDta + 0x1E), 13), mem.Read8(Linear(kDta + 0x15)),
                             mem.Read32(Linear(kDta + 0x1A)), mem.Read16(Linear(kDta + 0x18)),
                             mem.Read16(Linear(kDta + 0x16))});
        }
        return found;
    }
    // The whole file read through a handle, or the DOS error of the open or a read.
    std::variant<Bytes, std::uint16_t> ReadAll(const std::string& name) {
        Registers opened = Call(0x3D00, name);
        if (opened.carry()) return opened.ax;
        Bytes all;
        while (true) {
            Registers r = Call(0x3F00, "", kChunk, opened.ax, kBuffer);
            if (r.carry()) {
                Call(0x3E00, "", 0, opened.ax);
                return r.ax;
            }
            for (std::uint16_t i = 0; i < r.ax; ++i) all.push_back(pc_.Mem().Read8(Linear(static_cast<std::uint16_t>(kBuffer + i))));
            if (r.ax < kChunk) break;
        }
        Call(0x3E00, "", 0, opened.ax);
        return all;
    }
    Registers Seek(std::uint16_t handle, std::uint32_t offset) {
        return Call(0x4200, "", static_cast<std::uint16_t>(offset >> 16), handle, static_cast<std::uint16_t>(offset));
    }
    Registers Write(std::uint16_t handle, const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) pc_.Mem().Write8(Linear(static_cast<std::uint16_t>(kBuffer + i)), bytes[i]);
        return Call(0x4000, "", static_cast<std::uint16_t>(bytes.size()), handle, kBuffer);
    }
    // One 512-byte sector by the large form of INT 25h (0x25) or INT 26h (0x26).
    Registers Sector(std::uint8_t number, char drive, std::uint32_t sector) {
        platform::Memory& mem = pc_.Mem();
        mem.Write32(Linear(kPacket), sector);
        mem.Write16(Linear(kPacket + 4), 1);
        mem.Write16(Linear(kPacket + 6), kBuffer);
        mem.Write16(Linear(kPacket + 8), ds_);
        Registers r;
        r.setAl(static_cast<std::uint8_t>(drive - 'A'));
        r.cx = 0xFFFF;
        r.ds = ds_;
        r.bx = kPacket;
        pc_.Interrupt(number, r);
        return r;
    }
    Bytes Buffer(std::size_t count) {
        Bytes out(count);
        for (std::size_t i = 0; i < count; ++i) out[i] = pc_.Mem().Read8(Linear(static_cast<std::uint16_t>(kBuffer + i)));
        return out;
    }
    void SetBuffer(const Bytes& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) pc_.Mem().Write8(Linear(static_cast<std::uint16_t>(kBuffer + i)), bytes[i]);
    }

private:
    std::uint32_t Linear(std::uint16_t offset) const { return FarPointer{ds_, offset}.Linear(); }
    platform::Machine& pc_;
    std::uint16_t ds_;
};

}  // namespace ravelton::testing
