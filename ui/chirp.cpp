#include "ui/chirp.h"

#include <cstdint>

#include "platform/pc.h"
#include "ui/bios_ticks.h"

namespace ravelton {
namespace {

constexpr std::uint16_t kTimerControl = 0x43, kTimerChannel2 = 0x42, kSpeakerGate = 0x61;
constexpr std::uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr std::uint8_t kSpeakerOn = 0x03;           // timer gate and speaker data bits
constexpr std::uint16_t kDivisor = 1193180 / 3000;  // 397
constexpr int kTones = 3;

}  // namespace

void Chirp(platform::Pc& pc) {
    for (int i = 0; i < kTones; ++i) {
        pc.OutPort(kTimerControl, kChannel2SquareWave);
        pc.OutPort(kTimerChannel2, static_cast<std::uint8_t>(kDivisor & 0xFF));
        pc.OutPort(kTimerChannel2, static_cast<std::uint8_t>(kDivisor >> 8));
        pc.OutPort(kSpeakerGate, pc.InPort(kSpeakerGate) | kSpeakerOn);
        WaitTickChange(pc, TickWord(pc));
        pc.OutPort(kSpeakerGate, pc.InPort(kSpeakerGate) & static_cast<std::uint8_t>(~kSpeakerOn));
        std::uint16_t ticks = WaitTickChange(pc, TickWord(pc));
        WaitTickChange(pc, ticks);
    }
}

}  // namespace ravelton
