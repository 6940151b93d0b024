#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/machine/memory.h"

namespace ravelton::platform {

// The display adapter: the mode-12h frame of colour indices, the text buffer in memory at
// B800:0000 for mode 3, and the DAC that turns colour indices into 6-bit RGB.
class Vga {
public:
    static constexpr int kWidth = 640, kHeight = 480;
    static constexpr std::uint32_t kTextBuffer = 0xB8000;
    static constexpr int kTextColumns = 80, kTextRows = 25;

    explicit Vga(Memory& memory);

    // Mode 3 (80x25 text) or 12h (640x480, 16 colours). Clears the screen and resets the DAC.
    void SetMode(std::uint8_t mode);
    std::uint8_t Mode() const { return mode_; }
    bool Graphics() const { return mode_ == 0x12; }

    std::uint8_t Pixel(int x, int y) const { return Inside(x, y) ? frame_[static_cast<std::size_t>(y * kWidth + x)] : 0; }
    void SetPixel(int x, int y, std::uint8_t colour) {
        if (!Inside(x, y)) return;
        frame_[static_cast<std::size_t>(y * kWidth + x)] = colour & 0x0F;
        if (y < dirtyTop_) dirtyTop_ = y;
        if (y > dirtyBottom_) dirtyBottom_ = y;
    }
    // Direct access to a row of the frame for fast drawing; the caller marks what it changed.
    std::uint8_t* Row(int y) { return &frame_[static_cast<std::size_t>(y * kWidth)]; }
    void Touch(int top, int bottom) {
        if (top < dirtyTop_) dirtyTop_ = top;
        if (bottom > dirtyBottom_) dirtyBottom_ = bottom;
    }
    static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < kWidth && y < kHeight; }

    struct Rgb {
        std::uint8_t red, green, blue;
    };  // 6-bit values
    Rgb Dac(int index) const { return dac_[static_cast<std::size_t>(index & 0xFF)]; }
    void SetDac(int index, Rgb value);

    // Renders what the monitor shows now into 0xRRGGBB pixels, redoing only the rows that
    // changed; returns the first and last row redone (first > last: nothing changed).
    struct Rows {
        int first, last;
    };
    Rows Render(std::vector<std::uint32_t>& pixels, int& width, int& height);

private:
    void ResetDac();
    Memory& memory_;
    std::uint8_t mode_ = 3;
    std::vector<std::uint8_t> frame_;
    std::array<Rgb, 256> dac_{};
    bool frameChanged_ = true;  // everything must be redone (mode or colours changed)
    int dirtyTop_ = kHeight, dirtyBottom_ = -1;
    std::vector<std::uint8_t> lastText_;  // the text buffer as last rendered
    std::uint16_t lastCursor_ = 0xFFFF;
};

}  // namespace ravelton::platform
