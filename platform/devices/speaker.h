#pragma once
#include <cstdint>
#include <functional>

namespace ravelton::platform {

// Timer channel 2 and the speaker gate of port 61h: the PC speaker.
class Speaker {
public:
    // Called whenever the sound changes: a frequency in Hz, or 0 for silence.
    explicit Speaker(std::function<void(int)> onTone) : onTone_(std::move(onTone)) {}
    void Out(std::uint16_t port, std::uint8_t value);
    std::uint8_t In(std::uint16_t port) const;

private:
    void Update();
    std::function<void(int)> onTone_;
    std::uint16_t divisor_ = 0;
    bool lowByteNext_ = true;
    std::uint8_t port61_ = 0;
    int sounding_ = 0;
};

}  // namespace ravelton::platform
