#include "platform/devices/keyboard.h"

#include "platform/machine/bios_data_area.h"

namespace ravelton::platform {
namespace {
constexpr std::uint32_t kBda = 0x400;
constexpr std::uint16_t kDefaultStart = 0x1E, kDefaultEnd = 0x3E;
constexpr std::uint8_t kModifierBits = 0x0F;
constexpr std::uint8_t kKeyStateBits = 0x7F;  // modifiers and locks; Insert is the BIOS's own toggle
}  // namespace

void Keyboard::Reset() {
    memory_.Write16(bda::kKeyBufferStart, kDefaultStart);
    memory_.Write16(bda::kKeyBufferEnd, kDefaultEnd);
    Clear();
    memory_.Write8(bda::kShiftFlags, 0x20);  // NumLock on, as most BIOSes start
    memory_.Write8(bda::kShiftFlags2, 0);
}

// A program may have scribbled over the buffer pointers; fall back to the standard buffer
// rather than read or write outside the BIOS data area.
std::uint16_t Keyboard::Start() const {
    std::uint16_t start = memory_.Read16(bda::kKeyBufferStart);
    std::uint16_t end = memory_.Read16(bda::kKeyBufferEnd);
    bool sane = start >= 0x1E && end <= 0x100 && start + 4 <= end && (start % 2) == 0 && (end % 2) == 0;
    return sane ? start : kDefaultStart;
}

std::uint16_t Keyboard::End() const {
    std::uint16_t start = memory_.Read16(bda::kKeyBufferStart);
    std::uint16_t end = memory_.Read16(bda::kKeyBufferEnd);
    bool sane = start >= 0x1E && end <= 0x100 && start + 4 <= end && (start % 2) == 0 && (end % 2) == 0;
    return sane ? end : kDefaultEnd;
}

std::uint16_t Keyboard::Next(std::uint16_t pointer) const {
    pointer = static_cast<std::uint16_t>(pointer + 2);
    return pointer >= End() ? Start() : pointer;
}

void Keyboard::Clear() {
    memory_.Write16(bda::kKeyHead, Start());
    memory_.Write16(bda::kKeyTail, Start());
}

bool Keyboard::Push(std::uint16_t word) {
    std::uint16_t head = memory_.Read16(bda::kKeyHead), tail = memory_.Read16(bda::kKeyTail);
    if (head < Start() || head >= End() || tail < Start() || tail >= End() || (head % 2) || (tail % 2)) {
        Clear();
        head = tail = Start();
    }
    std::uint16_t next = Next(tail);
    if (next == head) return false;
    memory_.Write16(kBda + tail, word);
    memory_.Write16(bda::kKeyTail, next);
    return true;
}

std::optional<std::uint16_t> Keyboard::Peek() const {
    std::uint16_t head = memory_.Read16(bda::kKeyHead), tail = memory_.Read16(bda::kKeyTail);
    if (head == tail || head < Start() || head >= End() || (head % 2)) return std::nullopt;
    return memory_.Read16(kBda + head);
}

int Keyboard::Room() const {
    const int size = End() - Start();
    const int head = memory_.Read16(bda::kKeyHead), tail = memory_.Read16(bda::kKeyTail);
    // Broken pointers: the next Push starts over with an empty buffer.
    if (head < Start() || head >= End() || tail < Start() || tail >= End() || (head % 2) || (tail % 2)) return size / 2 - 1;
    const int used = ((tail - head) % size + size) % size / 2;
    return size / 2 - 1 - used;
}

std::optional<std::uint16_t> Keyboard::Pop() {
    auto word = Peek();
    if (!word) {
        std::uint16_t head = memory_.Read16(bda::kKeyHead), tail = memory_.Read16(bda::kKeyTail);
        if (head != tail) Clear();  // broken pointers: start over with an empty buffer
        return std::nullopt;
    }
    memory_.Write16(bda::kKeyHead, Next(memory_.Read16(bda::kKeyHead)));
    return word;
}

std::uint8_t Keyboard::ShiftFlags() const { return memory_.Read8(bda::kShiftFlags); }

void Keyboard::SetModifierFlags(std::uint8_t modifiers) {
    std::uint8_t flags = memory_.Read8(bda::kShiftFlags);
    memory_.Write8(bda::kShiftFlags, static_cast<std::uint8_t>((flags & ~kModifierBits) | (modifiers & kModifierBits)));
}

void Keyboard::SetKeyState(std::uint8_t state) {
    std::uint8_t flags = memory_.Read8(bda::kShiftFlags);
    memory_.Write8(bda::kShiftFlags, static_cast<std::uint8_t>((flags & ~kKeyStateBits) | (state & kKeyStateBits)));
}

}  // namespace ravelton::platform
