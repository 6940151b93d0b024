#include "platform/devices/speaker.h"

namespace ravelton::platform {
namespace {
constexpr double kTimerHz = 1193180.0;
}

void Speaker::Out(std::uint16_t port, std::uint8_t value) {
    if (port == 0x43) {
        // Only channel 2 feeds the speaker; a control word for it restarts the low/high byte order.
        if ((value >> 6) == 2) lowByteNext_ = true;
    } else if (port == 0x42) {
        if (lowByteNext_) divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | value);
        else divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | (value << 8));
        lowByteNext_ = !lowByteNext_;
        if (lowByteNext_) Update();
    } else if (port == 0x61) {
        port61_ = value;
        Update();
    }
}

std::uint8_t Speaker::In(std::uint16_t port) const {
    if (port == 0x61) return port61_;
    return 0xFF;
}

void Speaker::Update() {
    bool on = (port61_ & 0x03) == 0x03;
    int hz = 0;
    if (on) hz = static_cast<int>(kTimerHz / (divisor_ == 0 ? 65536.0 : divisor_) + 0.5);
    if (hz != sounding_) {
        sounding_ = hz;
        onTone_(hz);
    }
}

}  // namespace ravelton::platform
